// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/port_kind.h"

namespace platform {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    // substr stops at the end of text, so a text shorter than prefix compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::optional<PortKind> ClassifyPort(std::string_view subsystem, std::string_view kernelName,
                                     bool hasParentDevice, std::string_view uartType) {
    if (subsystem == "tty") {
        if (!hasParentDevice) return std::nullopt;
        // Only ttyS names are held to the UART type: ttyUSB0 with a parent passes whatever
        // uartType says.
        if (StartsWith(kernelName, "ttyS") && uartType == "0") return std::nullopt;
        return PortKind::Serial;
    }
    if (subsystem == "printer") return PortKind::Parallel;
    // usbmisc also holds devices that are no printers, so the name has to decide: lp0 passes,
    // hiddev0 does not.
    if (subsystem == "usbmisc" && StartsWith(kernelName, "lp")) return PortKind::Parallel;
    return std::nullopt;
}

bool IsDriverLayerBus(std::string_view subsystem) { return subsystem == "serial-base"; }

}  // namespace platform
