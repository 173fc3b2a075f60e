// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/device_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

#include "platform/device_names.h"
#include "platform/file_error.h"
#include "platform/not_a_serial_line.h"
#include "platform/path_text.h"
#include "platform/posix/fifo_writer_hold.h"
#include "platform/posix/file_lock.h"
#include "platform/posix/interruptible_write.h"
#include "platform/posix/read_within.h"
#include "platform/posix/same_file.h"
#include "platform/posix/write_all.h"

namespace platform {

namespace {

bool IsSyncUnsupported(int error) {
    return error == EINVAL || error == EROFS || error == ENOTSUP || error == ENOSYS;
}

// A device's node that is gone, or a driver that says its device is, means it was pulled.
bool LooksUnplugged(int error, const std::string& path) {
    if (error == EIO || error == ENODEV || error == ENXIO) return true;
    struct stat status {};
    return ::stat(path.c_str(), &status) != 0 && errno == ENOENT;
}

// Two programs sending to one port would interleave their streams; a file, a pipe, or one
// of the kernel's memory devices (/dev/null, /dev/zero, /dev/full: major 1) takes them all
// the same, and many programs hold /dev/null at any time.
bool NeedsExclusiveUse(const struct stat& status) {
    return S_ISCHR(status.st_mode) && major(status.st_rdev) != 1;
}

}  // namespace

DeviceFile::DeviceFile(const std::string& name, WaitLimits limits, const SerialSettings& line,
                       bool readsAnswers)
    : path_((RequireWholePath(name), DevicePathFor(name))),
      limits_(limits),
      readsAnswers_(readsAnswers) {
    OpenLocked(line);
}

DeviceFile::~DeviceFile() = default;

void DeviceFile::OpenDescriptor() {
    // O_NONBLOCK keeps open from waiting for a modem carrier, and a printer port's open from
    // checking the printer; writes stay non-blocking for everything but a regular file, so
    // that poll bounds them.
    const int access = readsAnswers_ ? O_RDWR : O_WRONLY;
    fd_.Reset(::open(path_.c_str(), access | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    const int error = errno;
    ReleaseFifoWriter(path_);
    if (fd_) return;
    // A driver that admits one user at a time, or a line held with TIOCEXCL, says EBUSY.
    if (error == EBUSY) throw FileError(FileErrorCause::SharingViolation, path_, error);
    struct stat status {};
    if (error == ENXIO && ::stat(path_.c_str(), &status) == 0 && S_ISFIFO(status.st_mode))
        throw FileError(FileErrorCause::FileNotFound, path_, error,
                        "It is a FIFO that no program is reading: start the program that "
                        "reads it first.");
    throw FileError::FromSystemError(error, path_);
}

void DeviceFile::OpenLocked(const SerialSettings& line) {
    OpenDescriptor();
    struct stat status {};
    if (::fstat(fd_.Get(), &status) != 0) throw FileError::FromSystemError(errno, path_);
    if (NeedsExclusiveUse(status)) LockWithoutWaiting(fd_.Get(), LOCK_EX, path_);
    if (::isatty(fd_.Get())) {
        kind_ = Kind::SerialLine;
        serial_ = std::make_unique<SerialLine>(fd_.Get(), path_, readsAnswers_);
        serial_->Configure(line, limits_.hookInterval);
        return;
    }
    if (!line.Empty() || readsAnswers_) throw NotASerialLine(path_);
    if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) {
        kind_ = Kind::Pipe;
    } else if (S_ISREG(status.st_mode)) {
        kind_ = Kind::RegularFile;
        ClearNonBlocking(fd_.Get(), path_);
    } else {
        kind_ = Kind::OtherDevice;
    }
}

// A failure of a device that has been pulled out says so, rather than naming the bare
// I/O error; regular files and pipes fail for reasons of their own.
template <typename Operation>
void DeviceFile::TellingUnplugged(Operation operation) {
    try {
        operation();
    } catch (const FileError& error) {
        const bool device = kind_ == Kind::SerialLine || kind_ == Kind::OtherDevice;
        if (device && error.ErrorNumber() != 0 && LooksUnplugged(error.ErrorNumber(), path_))
            throw FileError::Unplugged(error.ErrorNumber(), path_);
        throw;
    }
}

bool DeviceFile::IsSameFileAs(const std::string& path) const { return IsSameFile(fd_.Get(), path); }

// The parallel printer port's driver honours O_NONBLOCK while it waits for the printer, but
// may still sleep in write() to claim a port that another program holds through ppdev, and
// other drivers of this kind may ignore O_NONBLOCK altogether: their writes are cut into
// slices by a timer, so that the stall bound and the blocking hook hold all the same.
WriteCall DeviceFile::WriteCallForKind() const {
    switch (kind_) {
        case Kind::Pipe:
            return WriteWithoutSignal;
        case Kind::OtherDevice:
            return WriteInterruptibly;
        case Kind::RegularFile:
        case Kind::SerialLine:
            break;
    }
    return PlainWrite;
}

void DeviceFile::Write(const char* bytes, size_t count) {
    WritePolicy policy;
    policy.stallTimeout = limits_.sendStallTimeout;
    // A line, pipe or printer port may keep a write waiting for seconds: the window repaints
    // meanwhile.
    policy.callHook = true;
    policy.hookInterval = limits_.hookInterval;
    if (kind_ == Kind::SerialLine && !readsAnswers_) policy.discardIncoming = DiscardTerminalInput;
    policy.moved = &written_;
    TellingUnplugged([&] { WriteAll(fd_.Get(), bytes, count, path_, policy, WriteCallForKind()); });
}

size_t DeviceFile::Receive(char* buffer, size_t capacity, std::chrono::milliseconds timeout) {
    size_t got = 0;
    TellingUnplugged([&] {
        got = ReadWithin(fd_.Get(), buffer, capacity, timeout, limits_.hookInterval, path_,
                         "The line hung up while an answer was awaited.");
    });
    return got;
}

void DeviceFile::Flush() {
    TellingUnplugged([&] { FlushOutput(); });
}

void DeviceFile::FlushOutput() {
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
    if (!IsSyncUnsupported(errno)) throw FileError::FromSystemError(errno, path_);
    syncSupported_ = false;  // a device that cannot sync once never will: spare the call
}

void DeviceFile::Close() {
    if (!fd_) return;
    try {
        TellingUnplugged([&] { FinishOutput(); });
    } catch (...) {
        serial_.reset();
        fd_.Reset();
        throw;
    }
    serial_.reset();
    if (const int error = fd_.CloseReportingError(); error != 0 && error != EINTR)
        throw FileError::FromSystemError(error, path_);
}

void DeviceFile::FinishOutput() {
    if (kind_ == Kind::SerialLine) {
        // Settings go back only once the line has sent everything under them.
        serial_->Finish(limits_);
    } else if (kind_ == Kind::RegularFile) {
        CutToWritten();
        if (::fdatasync(fd_.Get()) != 0) throw FileError::FromSystemError(errno, path_);
    } else if (kind_ == Kind::OtherDevice) {
        SyncIfSupported();
    }
}

// What an earlier, longer content left after the stream would read as part of it. A file
// closed with nothing written, as after a refusal before the stream began, stays as it was.
void DeviceFile::CutToWritten() {
    if (written_ == 0) return;
    struct stat status {};
    if (::fstat(fd_.Get(), &status) != 0) throw FileError::FromSystemError(errno, path_);
    if (static_cast<std::uint64_t>(status.st_size) <= written_) return;
    if (::ftruncate(fd_.Get(), static_cast<off_t>(written_)) != 0)
        throw FileError::FromSystemError(errno, path_);
}

std::unique_ptr<LocalDevice> OpenLocalDevice(const std::string& name, WaitLimits limits,
                                             const SerialSettings& line, bool readsAnswers) {
    return std::make_unique<DeviceFile>(name, limits, line, readsAnswers);
}

}  // namespace platform
