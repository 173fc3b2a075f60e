// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial_settings.h"

namespace platform {

// Translates parity and flow control to and from their names, and checks settings for values out
// of range. The lookups by name compare against the name functions, so each spelling is kept in
// one place. A match must be exact, so "Even" finds nothing.
const char* ParityName(Parity parity) {
    switch (parity) {
        case Parity::Even:
            return "even";
        case Parity::Odd:
            return "odd";
        // Leaves the switch for the shared return below, which also gives a value outside the enum
        // a name.
        case Parity::None:
            break;
    }
    return "none";
}

const char* FlowControlName(FlowControl flow) {
    switch (flow) {
        case FlowControl::RtsCts:
            return "rtscts";
        case FlowControl::XonXoff:
            return "xonxoff";
        case FlowControl::None:
            break;
    }
    return "none";
}

std::optional<Parity> ParityFromName(const std::string& name) {
    // A new parity must be added to this list too, or its name will not be found.
    for (const Parity parity : {Parity::None, Parity::Even, Parity::Odd})
        if (name == ParityName(parity)) return parity;
    return std::nullopt;
}

std::optional<FlowControl> FlowControlFromName(const std::string& name) {
    for (const FlowControl flow : {FlowControl::None, FlowControl::RtsCts, FlowControl::XonXoff})
        if (name == FlowControlName(flow)) return flow;
    return std::nullopt;
}

// Reports only the first problem, in the order speed, data bits, stop bits; empty fields pass.
std::string SettingsProblem(const SerialSettings& settings) {
    if (settings.baud && *settings.baud == 0)
        return "A line speed of 0 bits per second would hang the line up.";
    if (settings.dataBits && (*settings.dataBits < 5 || *settings.dataBits > 8))
        return "A serial line has 5 to 8 data bits, not " + std::to_string(*settings.dataBits) +
               ".";
    if (settings.stopBits && *settings.stopBits != 1 && *settings.stopBits != 2)
        return "A serial line has 1 or 2 stop bits, not " + std::to_string(*settings.stopBits) +
               ".";
    return {};
}

}  // namespace platform
