#include "platform/posix/serial_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/posix/file_error.h"
#include "platform/posix/poll_with_hook.h"

namespace platform {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

namespace {

int RetryOnInterrupt(int (*call)(int), int fd) {
    int result;
    do {
        result = call(fd);
    } while (result < 0 && errno == EINTR);
    return result;
}

// The bytes still queued for output, or -1 where the driver cannot tell.
int PendingOutput(int fd) {
    int pending = 0;
    return ::ioctl(fd, TIOCOUTQ, &pending) == 0 ? pending : -1;
}

long BitsPerSecond(speed_t speed) {
    switch (speed) {
        case B50:
            return 50;
        case B75:
            return 75;
        case B110:
            return 110;
        case B134:
            return 134;
        case B150:
            return 150;
        case B200:
            return 200;
        case B300:
            return 300;
        case B600:
            return 600;
        case B1200:
            return 1200;
        case B1800:
            return 1800;
        case B2400:
            return 2400;
        case B4800:
            return 4800;
        case B9600:
            return 9600;
        case B19200:
            return 19200;
        case B38400:
            return 38400;
        case B57600:
            return 57600;
        case B115200:
            return 115200;
        case B230400:
            return 230400;
        default:
            return 460800;
    }
}

// About how long the line needs to send this many bytes, ten bits each, kept short so
// that a stall is noticed in good time.
microseconds SendTime(int fd, int bytes) {
    termios settings{};
    long bitsPerSecond = 9600;
    if (::tcgetattr(fd, &settings) == 0) bitsPerSecond = BitsPerSecond(::cfgetospeed(&settings));
    const auto time = microseconds(static_cast<long long>(bytes) * 10'000'000LL / bitsPerSecond);
    return std::clamp(time, microseconds(200), microseconds(50'000));
}

}  // namespace

void SerialLine::Configure() {
    if (::tcgetattr(fd_, &saved_) != 0) throw FileError::FromErrno(errno, path_);
    termios raw = saved_;
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    // Nothing but the stream may go out, and no byte from the device may change it: no echo
    // of what the device sends, no signal or output flush from its control characters.
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL | ECHOPRT |
                                          ECHOKE | ISIG | IEXTEN);
    if (::tcsetattr(fd_, TCSANOW, &raw) != 0) throw FileError::FromErrno(errno, path_);
    configured_ = true;
    ::tcflush(fd_, TCIFLUSH);  // what the device said before the transfer is nobody's
}

void SerialLine::Drain(const WaitLimits& limits) {
    const int pending = PendingOutput(fd_);
    if (pending == 0) return;  // the kernel holds nothing: the line has every byte
    if (pending > 0) WaitForEmptyQueue(pending, limits);
    WaitForTransmitter();
}

void SerialLine::WaitForEmptyQueue(int pending, const WaitLimits& limits) {
    auto lastProgress = Clock::now();
    while (pending > 0) {
        // A device held up by flow control because its input to us piles up would never
        // take the rest: what it sends is discarded while we wait.
        ::tcflush(fd_, TCIFLUSH);
        SleepWithHook(std::chrono::ceil<milliseconds>(SendTime(fd_, pending)), limits.hookInterval);
        const int now = PendingOutput(fd_);
        if (now < pending) {
            lastProgress = Clock::now();
        } else if (Clock::now() - lastProgress >= limits.sendStallTimeout) {
            throw FileError(FileErrorCause::HardIO, path_, ETIMEDOUT,
                            "The serial line sent nothing for a long time; the device may be "
                            "switched off or holding off flow control.");
        }
        pending = now;
    }
}

void SerialLine::WaitForTransmitter() {
    // With the queue empty, what is left is what the transmitter holds, whose wait the
    // driver bounds itself.
    if (RetryOnInterrupt(::tcdrain, fd_) != 0) throw FileError::FromErrno(errno, path_);
}

void SerialLine::Finish(const WaitLimits& limits) {
    const int pending = PendingOutput(fd_);
    if (pending > 0) WaitForEmptyQueue(pending, limits);
    WaitForTransmitter();
    // What the device said while the line was ours must not be echoed under the settings
    // that come back.
    ::tcflush(fd_, TCIFLUSH);
    Restore();
}

void SerialLine::Restore() {
    if (!configured_) return;
    configured_ = false;
    if (::tcsetattr(fd_, TCSANOW, &saved_) != 0) throw FileError::FromErrno(errno, path_);
}

void SerialLine::RestoreNow() noexcept {
    if (!configured_) return;
    configured_ = false;
    ::tcsetattr(fd_, TCSANOW, &saved_);
}

}  // namespace platform
