// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_error.h"
#include "platform/modem_lines.h"
#include "platform/serial_settings.h"
#include "platform/wait_limits.h"

namespace platform {

// A serial port used as a raw byte line. Configure() saves the user's settings and makes
// the line binary, with no error character, no NUL stripping and no abort on error, so that
// every byte, CR and LF included, reaches the line unchanged and nothing else does; speed,
// framing and flow control stay as the user set them unless asked otherwise. The port's
// driver admits one program at a time, so nobody else may use it while it is open.
class SerialLine {
  public:
    // Whether handle, a character device, is a serial port.
    static bool Recognises(HANDLE handle);

    // keepsAnswers: the device's answers are read, each as soon as it comes, instead of
    // being discarded while a write or drain waits.
    SerialLine(HANDLE handle, std::string path, bool keepsAnswers = false)
        : handle_(handle), path_(std::move(path)), keepsAnswers_(keepsAnswers) {}
    ~SerialLine() { RestoreNow(); }
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Raises a FileError when the line cannot be configured, or when the driver did not
    // take a setting asked for (read back after setting); the line is put back as it was
    // when the object goes. The control lines' sequence is played last, its waits calling
    // the blocking hook every hookInterval.
    void Configure(const SerialSettings& wanted = {},
                   std::chrono::milliseconds hookInterval = std::chrono::milliseconds(50));

    // What a write's wait does between slices: drops what the device sent, unless its
    // answers are kept, and tells how many bytes the driver still has to send (nothing
    // where the driver cannot tell).
    std::optional<DWORD> Tend();

    // Returns when the driver has sent every byte written so far, calling the blocking
    // hook while it waits. Raises a FileError when the output queue makes no progress for
    // sendStallTimeout (flow control held off by a dead device).
    void Drain(const WaitLimits& limits);

    // Drains, gives the port's hardware the time to send what it still holds, and only then
    // restores the settings.
    void Finish(const WaitLimits& limits);

    // Puts the saved settings back at once, without waiting for the output; a failure is
    // raised only by Restore().
    void Restore();
    void RestoreNow() noexcept;

  private:
    std::optional<DWORD> PendingOutput() const;
    void CheckTaken(const DCB& asked, const SerialSettings& wanted, const DCB& now) const;
    FileError Refused(DWORD error) const;
    void WaitForHardware(const WaitLimits& limits) const;

    HANDLE handle_;
    std::string path_;
    bool keepsAnswers_;
    DCB saved_{};
    COMMTIMEOUTS savedTimeouts_{};
    DCB current_{};
    bool configured_ = false;
    bool changed_ = false;
    std::unique_ptr<ModemLines> modemLines_;
    std::optional<ModemSequencePlayer> modem_;
};

}  // namespace platform
