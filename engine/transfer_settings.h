// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/destination.h"
#include "platform/line_reader.h"
#include "platform/serial_settings.h"
#include "platform/wait_limits.h"

namespace engine {

// What a transfer may be tuned by. The defaults are the program's; tests and the command
// line change them.
struct TransferSettings {
    std::uint16_t port = kDevicePort;
    platform::WaitLimits limits;
    size_t readBufferSize = platform::LineReader::kDefaultBufferSize;
    // Whether the destination is opened to read the device's answers; otherwise what it
    // sends is discarded.
    bool readsAnswers = false;
    // What to change of a serial line target's settings for the transfer; nothing by
    // default. Given for a local target that is no serial line, opening it raises
    // platform::NotASerialLine; a network target ignores it.
    platform::SerialSettings serial;
};

}  // namespace engine
