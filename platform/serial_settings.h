// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "platform/modem_lines.h"

namespace platform {

enum class Parity { None, Even, Odd };
enum class FlowControl { None, RtsCts, XonXoff };

// What a transfer changes of a serial line's settings while it has the line open. A field
// left empty keeps what the user set; whatever is changed is put back when the line is
// closed, once every byte has been sent.
struct SerialSettings {
    // Bits per second, any rate the driver takes, standard or not; never 0.
    std::optional<unsigned> baud;
    // 5 to 8.
    std::optional<int> dataBits;
    std::optional<Parity> parity;
    // 1 or 2.
    std::optional<int> stopBits;
    std::optional<FlowControl> flow;
    // Played on the control lines once the settings are in place, before the first byte.
    ModemSequence modem;

    bool Empty() const {
        return !baud && !dataBits && !parity && !stopBits && !flow && modem.empty();
    }
};

// The values a serial line setting takes on a command line or in a message.
const char* ParityName(Parity parity);
const char* FlowControlName(FlowControl flow);
std::optional<Parity> ParityFromName(const std::string& name);
std::optional<FlowControl> FlowControlFromName(const std::string& name);

// Why settings cannot be asked of any line (a value out of range), or empty when they can.
std::string SettingsProblem(const SerialSettings& settings);

}  // namespace platform
