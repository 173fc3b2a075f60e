#pragma once

#include <termios.h>

#include <chrono>
#include <string>

#include "platform/posix/wait_limits.h"

namespace platform {

// A terminal device used as a raw byte line. Configure() saves the user's settings and
// turns off output processing, echo and the control characters that act on the line, so
// that every byte, CR and LF included, reaches the line unchanged and nothing else does,
// while speed, framing and flow control stay as the user set them.
class SerialLine {
  public:
    SerialLine(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~SerialLine() { RestoreNow(); }
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    void Configure();

    // Returns when the kernel has handed every byte written so far to the line, calling the
    // blocking hook while it waits. Raises a FileError when the output queue makes no
    // progress for sendStallTimeout (flow control held off by a dead device).
    void Drain(const WaitLimits& limits);

    // Drains, waits for the transmitter to empty, and only then restores the settings.
    void Finish(const WaitLimits& limits);

    // Puts the saved settings back at once, without waiting for the output; a failure
    // is raised only by Restore().
    void Restore();
    void RestoreNow() noexcept;

  private:
    void WaitForEmptyQueue(int pending, const WaitLimits& limits);
    void WaitForTransmitter();

    int fd_;
    std::string path_;
    termios saved_{};
    bool configured_ = false;
};

}  // namespace platform
