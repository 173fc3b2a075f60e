/*
 * Opens a path read-only under a shared lock, takes its size and sets a line reader on the same
 * descriptor. The descriptor has an owner from the moment it is opened, so a later step that
 * throws closes it.
 */
#include "platform/posix/source_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/posix/file_error.h"
#include "platform/posix/file_lock.h"
#include "platform/posix/path_text.h"

namespace platform {

namespace {

std::uint64_t SizeOf(int fd, const std::string& path) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) throw FileError::FromErrno(errno, path);
    // Opening a directory read-only succeeds, so it has to be turned away here.
    if (S_ISDIR(status.st_mode)) throw FileError::FromErrno(EISDIR, path);
    // A negative size would wrap to a huge unsigned value.
    return status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
}

}  // namespace

UniqueFd SourceFile::OpenShared(const std::string& path) {
    RequireWholePath(path);
    // O_NONBLOCK keeps open from hanging on a FIFO without a writer; reads block as usual.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) throw FileError::FromErrno(errno, path);
    ClearNonBlocking(fd.Get(), path);
    LockWithoutWaiting(fd.Get(), LOCK_SH, path);
    return fd;
}

SourceFile::SourceFile(const std::string& path, size_t bufferSize)
    : fd_(OpenShared(path)), size_(SizeOf(fd_.Get(), path)), reader_(fd_.Get(), path, bufferSize) {}

}  // namespace platform
