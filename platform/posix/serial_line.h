// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <termios.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_error.h"
#include "platform/modem_lines.h"
#include "platform/posix/line_speed.h"
#include "platform/serial_settings.h"
#include "platform/wait_limits.h"

namespace platform {

// A terminal device used as a raw byte line. Configure() saves the user's settings and
// turns off output processing, echo and the control characters that act on the line, so
// that every byte, CR and LF included, reaches the line unchanged and nothing else does;
// speed, framing and flow control stay as the user set them unless asked otherwise. While
// configured the line is held exclusively (TIOCEXCL): a program that takes no lock cannot
// open it behind our back either.
class SerialLine {
  public:
    // keepsAnswers: the device's answers are read, byte by byte as they come (no line
    // editing), instead of being discarded while a write or drain waits.
    SerialLine(int fd, std::string path, bool keepsAnswers = false)
        : fd_(fd), path_(std::move(path)), keepsAnswers_(keepsAnswers) {}
    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Raises a FileError when the line cannot be configured, or when the driver did not
    // take a setting asked for (read back after setting); the line is put back as it was
    // when the object goes. The control lines' sequence is played last, its waits calling
    // the blocking hook every hookInterval.
    void Configure(const SerialSettings& wanted = {},
                   std::chrono::milliseconds hookInterval = std::chrono::milliseconds(50));

    // Returns when the kernel has handed every byte written so far to the line, calling the
    // blocking hook while it waits. Raises a FileError when the output queue makes no
    // progress for sendStallTimeout (flow control held off by a dead device).
    void Drain(const WaitLimits& limits);

    // Drains, waits for the transmitter to empty, and only then restores the settings and
    // gives up exclusive use.
    void Finish(const WaitLimits& limits);

    // Puts the saved settings and control lines back at once, without waiting for the
    // output; a failure is raised only by Restore(). No stop signal cuts a restore in two.
    void Restore();
    void RestoreNow() noexcept;

    // Puts every line this process has configured back at once and gives up their exclusive
    // use, for a process that ends without unwinding (a stop request, a lost display).
    static void RestoreEveryLine() noexcept;

  private:
    void Register() noexcept;
    void Unregister() noexcept;

    void TakeExclusiveUse();
    void ReleaseExclusiveUse() noexcept;
    FileError Refused(int error, const std::string& what) const;
    void CheckTaken(const termios& asked, const SerialSettings& wanted) const;
    void WaitForEmptyQueue(int pending, const WaitLimits& limits);
    void WaitForTransmitter();

    int fd_;
    std::string path_;
    bool keepsAnswers_;
    termios saved_{};
    std::optional<LineSpeed> savedSpeed_;
    bool configured_ = false;
    bool exclusive_ = false;
    std::unique_ptr<ModemLines> modemLines_;
    std::optional<ModemSequencePlayer> modem_;
    // The process's lines that may need putting back, in a list of their own.
    SerialLine* previous_ = nullptr;
    SerialLine* next_ = nullptr;
    bool registered_ = false;
};

}  // namespace platform
