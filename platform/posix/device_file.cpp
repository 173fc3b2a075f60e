#include "platform/posix/device_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/device_names.h"
#include "platform/posix/file_error.h"
#include "platform/posix/file_lock.h"
#include "platform/posix/write_all.h"

namespace platform {

namespace {

bool IsSyncUnsupported(int error) {
    return error == EINVAL || error == EROFS || error == ENOTSUP || error == ENOSYS;
}

}  // namespace

DeviceFile::DeviceFile(const std::string& name, WaitLimits limits)
    : path_(DevicePathFor(name)), limits_(limits) {
    OpenLocked();
}

DeviceFile::~DeviceFile() = default;

void DeviceFile::OpenLocked() {
    // O_NONBLOCK keeps open from waiting for a modem carrier; it is cleared again below
    // for everything but lines whose writes must be bounded by poll.
    fd_.Reset(::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (!fd_) throw FileError::FromErrno(errno, path_);

    LockWithoutWaiting(fd_.Get(), LOCK_EX, path_);

    struct stat status {};
    if (::fstat(fd_.Get(), &status) != 0) throw FileError::FromErrno(errno, path_);
    if (::isatty(fd_.Get())) {
        kind_ = Kind::SerialLine;
        serial_ = std::make_unique<SerialLine>(fd_.Get(), path_);
        serial_->Configure();
    } else if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) {
        kind_ = Kind::Pipe;
    } else {
        kind_ = S_ISREG(status.st_mode) ? Kind::RegularFile : Kind::OtherDevice;
        ClearNonBlocking(fd_.Get(), path_);
    }
}

bool DeviceFile::IsSameFileAs(const std::string& path) const {
    struct stat named {};
    struct stat opened {};
    if (::stat(path.c_str(), &named) != 0 || ::fstat(fd_.Get(), &opened) != 0) return false;
    return named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

void DeviceFile::Write(const char* bytes, size_t count) {
    WritePolicy policy;
    policy.stallTimeout = limits_.sendStallTimeout;
    // A line or pipe may keep a write waiting for seconds: the window repaints meanwhile.
    policy.callHook = true;
    policy.hookInterval = limits_.hookInterval;
    if (kind_ == Kind::SerialLine) policy.discardIncoming = DiscardTerminalInput;
    WriteAll(fd_.Get(), bytes, count, path_, policy,
             kind_ == Kind::Pipe ? WriteWithoutSignal : PlainWrite);
}

void DeviceFile::Flush() {
    switch (kind_) {
        case Kind::SerialLine:
            serial_->Drain(limits_);
            break;
        case Kind::OtherDevice:
            SyncIfSupported();
            break;
        case Kind::RegularFile:
        case Kind::Pipe:
            break;
    }
}

void DeviceFile::SyncIfSupported() {
    if (!syncSupported_) return;
    if (::fdatasync(fd_.Get()) == 0) return;
    if (!IsSyncUnsupported(errno)) throw FileError::FromErrno(errno, path_);
    syncSupported_ = false;  // a device that cannot sync once never will: spare the call
}

void DeviceFile::Close() {
    if (!fd_) return;
    try {
        FinishOutput();
    } catch (...) {
        serial_.reset();
        fd_.Reset();
        throw;
    }
    serial_.reset();
    if (const int error = fd_.CloseReportingError(); error != 0 && error != EINTR)
        throw FileError::FromErrno(error, path_);
}

void DeviceFile::FinishOutput() {
    if (kind_ == Kind::SerialLine) {
        // Settings go back only once the line has sent everything under them.
        serial_->Finish(limits_);
    } else if (kind_ == Kind::RegularFile) {
        if (::fdatasync(fd_.Get()) != 0) throw FileError::FromErrno(errno, path_);
    } else if (kind_ == Kind::OtherDevice) {
        SyncIfSupported();
    }
}

}  // namespace platform
