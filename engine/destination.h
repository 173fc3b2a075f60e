// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace engine {

// The device written to when the target is left empty.
inline constexpr char kDefaultDevice[] = "LPT1";
// The TCP port of the device's download service.
inline constexpr std::uint16_t kDevicePort = 666;

// A resolved target: a local device path, or a network host name or dotted address.
struct Destination {
    enum class Kind { LocalDevice, NetworkHost };
    Kind kind;
    std::string text;

    bool operator==(const Destination& other) const {
        return kind == other.kind && text == other.text;
    }
};

}  // namespace engine
