// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_error.h"
#include "platform/posix/same_file.h"
#include "platform/posix/unique_fd.h"
#include "platform/posix/write_all.h"

namespace platform {

namespace {

bool IsRegular(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

class DescriptorOutput : public OutputFile {
  public:
    DescriptorOutput(UniqueFd owned, int fd, std::string name, WaitLimits limits)
        : owned_(std::move(owned)),
          fd_(fd),
          name_(std::move(name)),
          limits_(limits),
          regular_(IsRegular(fd)) {}

    void Truncate() override {
        if (regular_ && ::ftruncate(fd_, 0) != 0) throw FileError::FromSystemError(errno, name_);
    }

    void Write(const char* bytes, size_t count) override {
        WritePolicy policy;
        policy.stallTimeout = limits_.sendStallTimeout;
        policy.callHook = true;
        policy.hookInterval = limits_.hookInterval;
        // SIGPIPE is ignored by the program, so a reader that goes away gives EPIPE.
        WriteAll(fd_, bytes, count, name_, policy);
    }

    void Close() override {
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

    bool IsSameFileAs(const std::string& path) const override { return IsSameFile(fd_, path); }

  private:
    UniqueFd owned_;
    int fd_;
    std::string name_;
    WaitLimits limits_;
    bool regular_ = false;
    bool open_ = true;
};

}  // namespace

std::unique_ptr<OutputFile> OpenOutputFile(const std::string& path, WaitLimits limits) {
    // No O_TRUNC: the file may turn out to be the source. O_NONBLOCK keeps a FIFO without a
    // reader from holding the open for ever; writes wait within the stall bound instead.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0666));
    if (!fd) throw FileError::FromSystemError(errno, path);
    const int raw = fd.Get();
    return std::make_unique<DescriptorOutput>(std::move(fd), raw, path, limits);
}

bool ReaderWentAway(const FileError& error) { return error.ErrorNumber() == EPIPE; }

std::unique_ptr<OutputFile> StandardOutputFile(WaitLimits limits) {
    return std::make_unique<DescriptorOutput>(UniqueFd(), STDOUT_FILENO, "standard output", limits);
}

}  // namespace platform
