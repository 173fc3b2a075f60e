// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/serial_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/file_error.h"
#include "platform/hooked_sleep.h"
#include "platform/posix/poll_with_hook.h"
#include "platform/posix/stop_signals.h"
#include "platform/posix/terminal_modem_lines.h"
#include "platform/setting_refusals.h"
#include "platform/stall_errors.h"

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

int SetNowRetrying(int fd, const termios& settings) {
    int result;
    do {
        result = ::tcsetattr(fd, TCSANOW, &settings);
    } while (result < 0 && errno == EINTR);
    return result;
}

// The bytes still queued for output, or -1 where the driver cannot tell.
int PendingOutput(int fd) {
    int pending = 0;
    return ::ioctl(fd, TIOCOUTQ, &pending) == 0 ? pending : -1;
}

// About how long the line needs to send this many bytes, ten bits each, kept short so
// that a stall is noticed in good time. A line whose speed the driver does not tell is
// looked at as often as the bound allows.
microseconds SendTime(int fd, int bytes) {
    const unsigned bitsPerSecond = OutputBitsPerSecond(fd);
    if (bitsPerSecond == 0) return microseconds(200);
    const auto time = microseconds(static_cast<long long>(bytes) * 10'000'000LL / bitsPerSecond);
    return std::clamp(time, microseconds(200), microseconds(50'000));
}

tcflag_t CharacterSize(int dataBits) {
    switch (dataBits) {
        case 5:
            return CS5;
        case 6:
            return CS6;
        case 7:
            return CS7;
        default:
            return CS8;
    }
}

int DataBitsOf(tcflag_t controlFlags) {
    switch (controlFlags & CSIZE) {
        case CS5:
            return 5;
        case CS6:
            return 6;
        case CS7:
            return 7;
        default:
            return 8;
    }
}

Parity ParityOf(tcflag_t controlFlags) {
    if ((controlFlags & PARENB) == 0) return Parity::None;
    return (controlFlags & PARODD) != 0 ? Parity::Odd : Parity::Even;
}

FlowControl FlowControlOf(const termios& settings) {
    if ((settings.c_cflag & CRTSCTS) != 0) return FlowControl::RtsCts;
    if ((settings.c_iflag & (IXON | IXOFF)) != 0) return FlowControl::XonXoff;
    return FlowControl::None;
}

// Only what is asked for changes; a field left empty keeps the user's flags.
void ApplyFraming(termios& settings, const SerialSettings& wanted) {
    if (wanted.dataBits)
        settings.c_cflag = (settings.c_cflag & ~CSIZE) | CharacterSize(*wanted.dataBits);
    if (wanted.parity) {
        settings.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | CMSPAR);
        if (*wanted.parity != Parity::None) settings.c_cflag |= PARENB;
        if (*wanted.parity == Parity::Odd) settings.c_cflag |= PARODD;
    }
    if (wanted.stopBits) {
        settings.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
        if (*wanted.stopBits == 2) settings.c_cflag |= CSTOPB;
    }
    if (wanted.flow) {
        settings.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
        settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
        if (*wanted.flow == FlowControl::RtsCts) settings.c_cflag |= CRTSCTS;
        if (*wanted.flow == FlowControl::XonXoff) settings.c_iflag |= IXON | IXOFF;
    }
}

// The process's configured lines. Made before main, so they go only after every exit
// handler that main registered has run.
std::mutex linesMutex;
SerialLine* firstLine = nullptr;

}  // namespace

SerialLine::~SerialLine() {
    const StopSignalsHeld whileRestoring;
    RestoreNow();
    ReleaseExclusiveUse();
    Unregister();
}

void SerialLine::Register() noexcept {
    if (registered_) return;
    const std::lock_guard<std::mutex> lock(linesMutex);
    next_ = firstLine;
    if (firstLine != nullptr) firstLine->previous_ = this;
    firstLine = this;
    registered_ = true;
}

void SerialLine::Unregister() noexcept {
    if (!registered_) return;
    const std::lock_guard<std::mutex> lock(linesMutex);
    if (previous_ != nullptr) previous_->next_ = next_;
    if (next_ != nullptr) next_->previous_ = previous_;
    if (firstLine == this) firstLine = next_;
    previous_ = next_ = nullptr;
    registered_ = false;
}

void SerialLine::RestoreEveryLine() noexcept {
    const StopSignalsHeld whileRestoring;
    const std::lock_guard<std::mutex> lock(linesMutex);
    for (SerialLine* line = firstLine; line != nullptr; line = line->next_) {
        line->RestoreNow();
        line->ReleaseExclusiveUse();
    }
}

void SerialLine::Configure(const SerialSettings& wanted, milliseconds hookInterval) {
    if (const std::string problem = SettingsProblem(wanted); !problem.empty())
        throw FileError(FileErrorCause::Generic, path_, EINVAL, problem);
    Register();
    TakeExclusiveUse();
    if (::tcgetattr(fd_, &saved_) != 0) throw FileError::FromSystemError(errno, path_);
    if (wanted.baud) savedSpeed_ = ReadLineSpeed(fd_, path_);
    termios raw = saved_;
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    // Nothing but the stream may go out, and no byte from the device may change it: no echo
    // of what the device sends, no signal or output flush from its control characters.
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL | ECHOPRT |
                                          ECHOKE | ISIG | IEXTEN);
    if (keepsAnswers_) {
        // An answer without a line end must be readable too; one byte is enough for a read,
        // so that on the non-blocking line no answer yet reads as EAGAIN and only a hang-up
        // reads as nothing.
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        // An answer is compared byte for byte: no CR becomes LF or goes missing, no eighth bit
        // is stripped, a break or parity mark adds nothing, and XON/XOFF from the device are
        // answer bytes unless XON/XOFF flow control is asked for below.
        raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                              ICRNL | IUCLC | IXON | IXANY);
    }
    ApplyFraming(raw, wanted);
    configured_ = true;  // a refused setting may still have changed others: all go back
    if (::tcsetattr(fd_, TCSANOW, &raw) != 0) throw Refused(errno, "the line settings asked for");
    if (wanted.baud) {
        try {
            SetBitsPerSecond(fd_, *wanted.baud, path_);
        } catch (const FileError& error) {
            throw Refused(error.ErrorNumber(), std::to_string(*wanted.baud) + " bits per second");
        }
    }
    CheckTaken(raw, wanted);
    ::tcflush(fd_, TCIFLUSH);  // what the device said before the transfer is nobody's
    if (wanted.modem.empty()) return;
    modemLines_ = std::make_unique<TerminalModemLines>(fd_, path_);
    modem_.emplace(*modemLines_,
                   [hookInterval](milliseconds pause) { SleepWithHook(pause, hookInterval); });
    modem_->Play(wanted.modem);
}

FileError SerialLine::Refused(int error, const std::string& what) const {
    return FileError(FileErrorCause::Generic, path_, error,
                     "The driver did not take " + what + " (system error: " + std::strerror(error) +
                         "). Nothing was sent; the settings were put back.");
}

void SerialLine::TakeExclusiveUse() {
    // A line that someone else already made exclusive (root may open it all the same) stays
    // theirs to release.
    int alreadyExclusive = 0;
    if (::ioctl(fd_, TIOCGEXCL, &alreadyExclusive) == 0 && alreadyExclusive != 0) return;
    if (::ioctl(fd_, TIOCEXCL) != 0) throw FileError::FromSystemError(errno, path_);
    exclusive_ = true;
}

void SerialLine::ReleaseExclusiveUse() noexcept {
    if (!exclusive_) return;
    exclusive_ = false;
    ::ioctl(fd_, TIOCNXCL);
}

// Drivers quietly keep what they cannot do (a pseudo-terminal always has 8 data bits and
// no parity): what the line has now is compared with what was asked.
void SerialLine::CheckTaken(const termios& asked, const SerialSettings& wanted) const {
    termios now{};
    if (::tcgetattr(fd_, &now) != 0) throw FileError::FromSystemError(errno, path_);
    std::string refused;
    if (wanted.baud) {
        const unsigned speed = OutputBitsPerSecond(fd_);
        if (!SpeedClose(speed, *wanted.baud))
            AddRefusal(refused, std::to_string(*wanted.baud) + " bits per second",
                       std::to_string(speed));
    }
    if (wanted.dataBits && DataBitsOf(now.c_cflag) != DataBitsOf(asked.c_cflag))
        AddRefusal(refused, std::to_string(*wanted.dataBits) + " data bits",
                   std::to_string(DataBitsOf(now.c_cflag)));
    if (wanted.parity && ParityOf(now.c_cflag) != *wanted.parity)
        AddRefusal(refused, std::string("parity ") + ParityName(*wanted.parity),
                   ParityName(ParityOf(now.c_cflag)));
    if (wanted.stopBits && (now.c_cflag & CSTOPB) != (asked.c_cflag & CSTOPB))
        AddRefusal(refused, std::to_string(*wanted.stopBits) + " stop bits",
                   (now.c_cflag & CSTOPB) != 0 ? "2" : "1");
    if (wanted.flow && FlowControlOf(now) != *wanted.flow)
        AddRefusal(refused, std::string("flow control ") + FlowControlName(*wanted.flow),
                   FlowControlName(FlowControlOf(now)));
    if (!refused.empty())
        throw FileError(FileErrorCause::Generic, path_, EINVAL,
                        refused + ". Nothing was sent; the settings were put back.");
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
        // take the rest: what it sends is discarded while we wait, unless it is answers.
        if (!keepsAnswers_) ::tcflush(fd_, TCIFLUSH);
        SleepWithHook(std::chrono::ceil<milliseconds>(SendTime(fd_, pending)), limits.hookInterval);
        const int now = PendingOutput(fd_);
        if (now < pending) {
            lastProgress = Clock::now();
        } else if (Clock::now() - lastProgress >= limits.sendStallTimeout) {
            throw LineStalled(path_, ETIMEDOUT);
        }
        pending = now;
    }
}

void SerialLine::WaitForTransmitter() {
    // With the queue empty, what is left is what the transmitter holds, whose wait the
    // driver bounds itself.
    if (RetryOnInterrupt(::tcdrain, fd_) != 0) throw FileError::FromSystemError(errno, path_);
}

void SerialLine::Finish(const WaitLimits& limits) {
    const int pending = PendingOutput(fd_);
    if (pending > 0) WaitForEmptyQueue(pending, limits);
    WaitForTransmitter();
    // What the device said while the line was ours must not be echoed under the settings
    // that come back.
    const StopSignalsHeld whileRestoring;
    ::tcflush(fd_, TCIFLUSH);
    Restore();
    ReleaseExclusiveUse();
}

void SerialLine::Restore() {
    if (!configured_) return;
    const StopSignalsHeld whileRestoring;
    configured_ = false;
    if (SetNowRetrying(fd_, saved_) != 0) throw FileError::FromSystemError(errno, path_);
    // The C library's settings cannot hold a rate outside the table: the speed goes back
    // exactly as the kernel had it.
    if (savedSpeed_) WriteLineSpeed(fd_, *std::exchange(savedSpeed_, std::nullopt), path_);
    if (modem_) modem_->Restore();
}

void SerialLine::RestoreNow() noexcept {
    if (modem_) modem_->RestoreNow();
    if (!configured_) return;
    const StopSignalsHeld whileRestoring;
    configured_ = false;
    SetNowRetrying(fd_, saved_);
    if (!savedSpeed_) return;
    try {
        WriteLineSpeed(fd_, *std::exchange(savedSpeed_, std::nullopt), path_);
    } catch (const FileError&) {
        // A line that is going away keeps whatever speed it has.
    }
}

}  // namespace platform
