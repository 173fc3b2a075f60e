// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/descriptor_source.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_error.h"
#include "platform/posix/file_lock.h"
#include "platform/posix/same_file.h"

namespace platform {

// Reads from an open descriptor and reports what file it is. The kind and size are taken once at
// construction, while a stamp looks at the file afresh each time. Opening a path clears
// non-blocking mode and takes the shared lock before the source is built, so a lock that cannot be
// had fails the opening.
DescriptorSource::DescriptorSource(UniqueFd fd, std::string path)
    : fd_(std::move(fd)), path_(std::move(path)) {
    struct stat status {};
    if (::fstat(fd_.Get(), &status) != 0) throw FileError::FromSystemError(errno, path_);
    // open() for reading succeeds on a directory, so it is refused here rather than at the first
    // read.
    if (S_ISDIR(status.st_mode)) throw FileError::FromSystemError(EISDIR, path_);
    regular_ = S_ISREG(status.st_mode);
    size_ = status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
}

size_t DescriptorSource::ReadAt(std::uint64_t offset, char* buffer, size_t capacity) {
    for (;;) {
        ssize_t got = -1;
        if (positional_) {
            got = ::pread(fd_.Get(), buffer, capacity, static_cast<off_t>(offset));
            // A pipe or terminal has no positions: it is read as it comes.
            if (got < 0 && errno == ESPIPE) positional_ = false;
        }
        // After ESPIPE the same pass goes on to here, and later calls skip pread() altogether; the
        // offset then has no effect.
        if (!positional_) got = ::read(fd_.Get(), buffer, capacity);
        // Zero means the end of the input. A short count is handed on as it is, so the buffer may
        // be only partly filled.
        if (got >= 0) return static_cast<size_t>(got);
        if (errno != EINTR) throw FileError::FromSystemError(errno, path_);
    }
}

bool DescriptorSource::IsSameFileAs(const std::string& path) const {
    return IsSameFile(fd_.Get(), path);
}

std::optional<SourceStamp> DescriptorSource::Stamp() const {
    // Only a regular file gets a stamp; the caller must be ready for none.
    if (!regular_) return std::nullopt;
    struct stat status {};
    if (::fstat(fd_.Get(), &status) != 0) throw FileError::FromSystemError(errno, path_);
    SourceStamp stamp;
    stamp.size = status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    stamp.volume = static_cast<std::uint64_t>(status.st_dev);
    stamp.file = static_cast<std::uint64_t>(status.st_ino);
    // Both times are nanoseconds since the epoch: 2 s and 5 ns become 2,000,000,005.
    stamp.modified =
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    // The change time moves even when a program sets the modification time back, so it shows
    // changes that the other would hide.
    stamp.changed =
        static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec;
    return stamp;
}

std::unique_ptr<SharedSource> OpenSharedSource(const std::string& path) {
    // O_NONBLOCK keeps open from hanging on a FIFO without a writer; reads block as usual.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) throw FileError::FromSystemError(errno, path);
    // Must come before the first read: a FIFO with a writer but no data would otherwise give
    // EAGAIN, which ReadAt throws as an error.
    ClearNonBlocking(fd.Get(), path);
    LockWithoutWaiting(fd.Get(), LOCK_SH, path);
    return std::make_unique<DescriptorSource>(std::move(fd), path);
}

}  // namespace platform
