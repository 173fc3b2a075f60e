#include "send/output_file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_error.h"
#include "platform/posix/same_file.h"
#include "platform/posix/write_all.h"

namespace sender {

using platform::FileError;

namespace {

constexpr char kStandardOutput[] = "standard output";

bool IsRegular(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

OutputFileStream::OutputFileStream(platform::UniqueFd owned, int fd, std::string name,
                                   platform::WaitLimits limits)
    : owned_(std::move(owned)),
      fd_(fd),
      name_(std::move(name)),
      limits_(limits),
      regular_(IsRegular(fd)) {}

OutputFileStream::~OutputFileStream() = default;

std::unique_ptr<OutputFileStream> OutputFileStream::Open(const std::string& path,
                                                         platform::WaitLimits limits) {
    if (path == "-")
        return std::unique_ptr<OutputFileStream>(
            new OutputFileStream(platform::UniqueFd(), STDOUT_FILENO, kStandardOutput, limits));
    // No O_TRUNC: the file may turn out to be the source. O_NONBLOCK keeps a FIFO without a
    // reader from holding the open for ever; writes wait within the stall bound instead.
    platform::UniqueFd fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0666));
    if (!fd) throw FileError::FromSystemError(errno, path);
    const int raw = fd.Get();
    return std::unique_ptr<OutputFileStream>(
        new OutputFileStream(std::move(fd), raw, path, limits));
}

void OutputFileStream::Truncate() {
    if (regular_ && ::ftruncate(fd_, 0) != 0) throw FileError::FromSystemError(errno, name_);
}

void OutputFileStream::Write(const char* bytes, size_t count) {
    platform::WritePolicy policy;
    policy.stallTimeout = limits_.sendStallTimeout;
    policy.callHook = true;
    policy.hookInterval = limits_.hookInterval;
    // SIGPIPE is ignored by the program, so a reader that goes away gives EPIPE.
    platform::WriteAll(fd_, bytes, count, name_, policy);
}

void OutputFileStream::Close() {
    if (!open_) return;
    open_ = false;
    if (regular_ && ::fdatasync(fd_) != 0) {
        const int error = errno;
        owned_.Reset();
        throw FileError::FromSystemError(error, name_);
    }
    if (const int error = owned_.CloseReportingError(); error != 0 && error != EINTR)
        throw FileError::FromSystemError(error, name_);
}

bool OutputFileStream::WritesTo(const std::string& path) const {
    return platform::IsSameFile(fd_, path);
}

}  // namespace sender
