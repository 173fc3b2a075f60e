// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <mutex>
#include <string>

#include "send/command_line.h"
#include "send/output_channel.h"
#include "send/station_devices.h"
#include "send/target_result.h"

namespace sender {

// What a station shows: a line per board as it ends (its time, port, USB serial number,
// result, bytes and seconds) and, on a terminal, the running tally on the last line,
// redrawn under each new line. Safe from any thread.
class StationDisplay {
  public:
    StationDisplay(OutputChannel& channel, bool live, Verbosity verbosity)
        : channel_(channel), live_(live), verbosity_(verbosity) {}
    ~StationDisplay() { Finish(); }
    StationDisplay(const StationDisplay&) = delete;
    StationDisplay& operator=(const StationDisplay&) = delete;

    void Waiting(const std::string& patterns);
    void Board(const StationDevice& device, const TargetResult& result);
    void Gone(const StationDevice& device);
    // Takes the tally off the terminal.
    void Finish();

  private:
    // Writes text above the tally; the caller holds mutex_.
    void Show(const std::string& text);

    OutputChannel& channel_;
    const bool live_;
    const Verbosity verbosity_;
    std::mutex mutex_;
    std::size_t done_ = 0;
    std::size_t failed_ = 0;
    bool tallyShown_ = false;
};

// A board's line, such as "2026-12-18T20:40:01.123Z  /dev/serial/by-id/usb-FTDI_A1B2C3-if00
// A1B2C3  done  76458 bytes  0.90 s".
std::string BoardLine(const std::string& time, const StationDevice& device,
                      const TargetResult& result);

}  // namespace sender
