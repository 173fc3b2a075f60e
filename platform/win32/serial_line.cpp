// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/serial_line.h"

#include <algorithm>
#include <chrono>

#include "platform/hooked_sleep.h"
#include "platform/setting_refusals.h"
#include "platform/stall_errors.h"
#include "platform/system_error_text.h"
#include "platform/win32/port_modem_lines.h"

namespace platform {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

namespace {

constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;

// What a port's hardware may still hold once the driver's queue is empty: a 16550's
// transmit FIFO and its shift register.
constexpr int kHardwareCharacters = 17;
// A line that empties its queue as fast as it is filled (a USB adapter, a pseudo-terminal)
// has done so after a few turns of the scheduler: a timed sleep, a millisecond at the least,
// would cost more than the line itself.
constexpr int kQuickLooks = 8;

BYTE ParityCode(Parity parity) {
    switch (parity) {
        case Parity::Even:
            return EVENPARITY;
        case Parity::Odd:
            return ODDPARITY;
        case Parity::None:
            break;
    }
    return NOPARITY;
}

Parity ParityOf(const DCB& line) {
    if (line.Parity == EVENPARITY) return Parity::Even;
    if (line.Parity == ODDPARITY) return Parity::Odd;
    return Parity::None;
}

int StopBitsOf(const DCB& line) { return line.StopBits == TWOSTOPBITS ? 2 : 1; }

// Hardware flow control is read back by its output side, CTS: Wine reports the RTS side of a
// line with RTS/CTS as RTS held on.
FlowControl FlowControlOf(const DCB& line) {
    if (line.fOutxCtsFlow) return FlowControl::RtsCts;
    if (line.fOutX || line.fInX) return FlowControl::XonXoff;
    return FlowControl::None;
}

// Flow control as asked, and no other: no hardware handshake left on beside software flow
// control, nor the other way round.
void ApplyFlow(DCB& line, FlowControl flow) {
    line.fOutxDsrFlow = FALSE;
    if (line.fDtrControl == DTR_CONTROL_HANDSHAKE) line.fDtrControl = DTR_CONTROL_ENABLE;
    const bool hardware = flow == FlowControl::RtsCts;
    line.fOutxCtsFlow = hardware ? TRUE : FALSE;
    if (hardware)
        line.fRtsControl = RTS_CONTROL_HANDSHAKE;
    else if (line.fRtsControl == RTS_CONTROL_HANDSHAKE || line.fRtsControl == RTS_CONTROL_TOGGLE)
        line.fRtsControl = RTS_CONTROL_ENABLE;
    const bool software = flow == FlowControl::XonXoff;
    line.fOutX = software ? TRUE : FALSE;
    line.fInX = software ? TRUE : FALSE;
    if (software) {
        line.XonChar = kXon;
        line.XoffChar = kXoff;
    }
}

// Only what is asked for changes; a field left empty keeps the user's setting.
void ApplySettings(DCB& line, const SerialSettings& wanted) {
    if (wanted.baud) line.BaudRate = *wanted.baud;
    if (wanted.dataBits) line.ByteSize = static_cast<BYTE>(*wanted.dataBits);
    if (wanted.parity) {
        line.Parity = ParityCode(*wanted.parity);
        line.fParity = *wanted.parity != Parity::None ? TRUE : FALSE;
    }
    if (wanted.stopBits) line.StopBits = *wanted.stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
    if (wanted.flow) ApplyFlow(line, *wanted.flow);
}

// About how long the line needs to send this many characters, kept short so that a stall
// is noticed in good time.
microseconds SendTime(const DCB& line, DWORD characters) {
    if (line.BaudRate == 0) return microseconds(1000);
    const int bits = 1 + line.ByteSize + (line.Parity != NOPARITY ? 1 : 0) + StopBitsOf(line);
    return microseconds(static_cast<long long>(characters) * bits * 1'000'000LL / line.BaudRate);
}

}  // namespace

bool SerialLine::Recognises(HANDLE handle) {
    DCB line{};
    line.DCBlength = sizeof line;
    return ::GetCommState(handle, &line) != 0;
}

void SerialLine::Configure(const SerialSettings& wanted, milliseconds hookInterval) {
    if (const std::string problem = SettingsProblem(wanted); !problem.empty())
        throw FileError(FileErrorCause::Generic, path_, ERROR_INVALID_PARAMETER, problem);
    saved_.DCBlength = sizeof saved_;
    if (!::GetCommState(handle_, &saved_) || !::GetCommTimeouts(handle_, &savedTimeouts_))
        throw FileError::FromSystemError(::GetLastError(), path_);
    DCB raw = saved_;
    raw.fBinary = TRUE;
    // Nothing but the stream may go out, and no byte or error on the line may change what
    // is read or stop the writes.
    raw.fErrorChar = FALSE;
    raw.fNull = FALSE;
    raw.fAbortOnError = FALSE;
    ApplySettings(raw, wanted);
    configured_ = true;  // a refused setting may still have changed others: all go back
    changed_ = !wanted.Empty();
    if (!::SetCommState(handle_, &raw)) throw Refused(::GetLastError());
    // Writes are bounded by their own waits, not by the driver. A read waits for its first
    // byte until it is cancelled, and returns once no further byte follows within a
    // millisecond. (Wine does not honour the timeouts that return at the first byte for
    // overlapped reads: it keeps those waiting for a full buffer.)
    COMMTIMEOUTS timeouts{1, 0, 0, 0, 0};
    if (!::SetCommTimeouts(handle_, &timeouts))
        throw FileError::FromSystemError(::GetLastError(), path_);
    current_.DCBlength = sizeof current_;
    if (!::GetCommState(handle_, &current_))
        throw FileError::FromSystemError(::GetLastError(), path_);
    CheckTaken(raw, wanted, current_);
    // What the device said before the transfer is nobody's.
    ::PurgeComm(handle_, PURGE_RXCLEAR | PURGE_TXCLEAR);
    if (wanted.modem.empty()) return;
    modemLines_ = std::make_unique<PortModemLines>(handle_, path_);
    modem_.emplace(*modemLines_,
                   [hookInterval](milliseconds pause) { SleepWithHook(pause, hookInterval); });
    modem_->Play(wanted.modem);
}

FileError SerialLine::Refused(DWORD error) const {
    return FileError(FileErrorCause::Generic, path_, static_cast<int>(error),
                     "The driver did not take the line settings asked for (system error: " +
                         SystemErrorText(static_cast<int>(error)) +
                         "). Nothing was sent; the settings were put back.");
}

// Drivers may quietly keep what they cannot do: what the line has now is compared with
// what was asked.
void SerialLine::CheckTaken(const DCB& asked, const SerialSettings& wanted, const DCB& now) const {
    std::string refused;
    if (wanted.baud && !SpeedClose(static_cast<unsigned>(now.BaudRate), *wanted.baud))
        AddRefusal(refused, std::to_string(*wanted.baud) + " bits per second",
                   std::to_string(now.BaudRate));
    if (wanted.dataBits && now.ByteSize != asked.ByteSize)
        AddRefusal(refused, std::to_string(*wanted.dataBits) + " data bits",
                   std::to_string(now.ByteSize));
    if (wanted.parity && ParityOf(now) != *wanted.parity)
        AddRefusal(refused, std::string("parity ") + ParityName(*wanted.parity),
                   ParityName(ParityOf(now)));
    if (wanted.stopBits && StopBitsOf(now) != *wanted.stopBits)
        AddRefusal(refused, std::to_string(*wanted.stopBits) + " stop bits",
                   std::to_string(StopBitsOf(now)));
    if (wanted.flow && FlowControlOf(now) != *wanted.flow)
        AddRefusal(refused, std::string("flow control ") + FlowControlName(*wanted.flow),
                   FlowControlName(FlowControlOf(now)));
    if (!refused.empty())
        throw FileError(FileErrorCause::Generic, path_, ERROR_INVALID_PARAMETER,
                        refused + ". Nothing was sent; the settings were put back.");
}

std::optional<DWORD> SerialLine::PendingOutput() const {
    DWORD errors = 0;
    COMSTAT status{};
    if (!::ClearCommError(handle_, &errors, &status)) return std::nullopt;
    return status.cbOutQue;
}

std::optional<DWORD> SerialLine::Tend() {
    // A device held up by flow control because its input to us piles up would never take
    // the rest: what it sends is discarded while we wait, unless it is answers.
    if (!keepsAnswers_) ::PurgeComm(handle_, PURGE_RXCLEAR);
    return PendingOutput();
}

void SerialLine::Drain(const WaitLimits& limits) {
    // Most lines have left the queue by the time they are drained: the device's input needs
    // discarding only once there is something to wait for.
    std::optional<DWORD> pending = PendingOutput();
    for (int look = 0; look < kQuickLooks && pending && *pending > 0; ++look) {
        ::SwitchToThread();
        pending = PendingOutput();
    }
    if (pending && *pending > 0) pending = Tend();
    auto lastProgress = Clock::now();
    while (pending && *pending > 0) {
        const auto time = std::clamp(std::chrono::ceil<milliseconds>(SendTime(current_, *pending)),
                                     milliseconds(1), milliseconds(50));
        SleepWithHook(time, limits.hookInterval);
        const std::optional<DWORD> now = Tend();
        if (now && *now < *pending) {
            lastProgress = Clock::now();
        } else if (Clock::now() - lastProgress >= limits.sendStallTimeout) {
            throw LineStalled(path_, ERROR_TIMEOUT);
        }
        pending = now;
    }
    // With the queue empty the flush has nothing left to wait for but what the driver
    // keeps to itself, whose wait it bounds itself.
    if (!::FlushFileBuffers(handle_)) throw FileError::FromSystemError(::GetLastError(), path_);
}

void SerialLine::WaitForHardware(const WaitLimits& limits) const {
    // No call tells when the port's hardware has sent its last byte; a speed or framing
    // changed under it would garble them.
    if (!changed_) return;
    const auto time = std::chrono::ceil<milliseconds>(SendTime(current_, kHardwareCharacters));
    SleepWithHook(std::min(time, milliseconds(1000)), limits.hookInterval);
}

void SerialLine::Finish(const WaitLimits& limits) {
    Drain(limits);
    WaitForHardware(limits);
    // What the device said while the line was ours must not be read under the settings
    // that come back.
    ::PurgeComm(handle_, PURGE_RXCLEAR);
    Restore();
}

void SerialLine::Restore() {
    if (!configured_) return;
    configured_ = false;
    if (!::SetCommState(handle_, &saved_) || !::SetCommTimeouts(handle_, &savedTimeouts_))
        throw FileError::FromSystemError(::GetLastError(), path_);
    if (modem_) modem_->Restore();
}

void SerialLine::RestoreNow() noexcept {
    if (modem_) modem_->RestoreNow();
    if (!configured_) return;
    configured_ = false;
    ::SetCommState(handle_, &saved_);
    ::SetCommTimeouts(handle_, &savedTimeouts_);
}

}  // namespace platform
