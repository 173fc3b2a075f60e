// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform {

// What a local target is, told from its name alone: a serial line is never opened to find
// out, since opening one may already reset the board behind it (DTR rises on open and falls
// on close).
struct TargetNature {
    enum class Kind {
        Missing,   // nothing of that name exists
        Terminal,  // a serial line or another terminal
        Other,     // a file, pipe or device that is no terminal
        Unknown,   // a device whose kind only opening it tells
    };
    Kind kind = Kind::Unknown;
    // The file or device itself, the same for every name of it (a link, another node of the
    // same device); empty when it is missing or cannot be told.
    std::string identity;
};

// path as DevicePathFor gives it.
TargetNature NatureOf(const std::string& path);

}  // namespace platform
