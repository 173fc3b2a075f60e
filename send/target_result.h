// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "send/exit_status.h"

namespace sender {

// How one target's transfer ended.
struct TargetResult {
    // Success, TargetFailed or Interrupted.
    ExitStatus status = ExitStatus::Success;
    // Bytes of the stream the target has: a local one every byte handed on to it, a network
    // one what the device acknowledged; and source lines among them.
    std::uint64_t bytes = 0;
    // For a network target, the bytes handed on to the system to send, acknowledged or not.
    std::optional<std::uint64_t> bytesSent;
    std::uint64_t lines = 0;
    double seconds = 0;
    // What went wrong, in plain words, and in one word for scripts; empty on success.
    std::string error;
    std::string errorKind;
    // The serial port's USB serial number and its /dev/serial/by-id/ name, where the system
    // knows the port the target opened.
    std::string usbSerial;
    std::string byIdPath;
    // Standard output's reader went away (-o - | head): the run ends quietly, as cat does,
    // and still fails.
    bool readerLeft = false;

    bool Succeeded() const { return status == ExitStatus::Success; }
};

}  // namespace sender
