// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/destination.h"
#include "send/command_line.h"

namespace sender {

// A TARGET as this program reads it: the dialog's syntax, less its one trap, and forms of
// its own.
struct TargetText {
    enum class Form { Local, Usb, Network };
    Form form = Form::Local;
    // The local device's name (without the closing colon), the usb: identity, or the host.
    std::string name;
    // The port a tcp:// target gives itself.
    std::optional<std::uint16_t> port;

    // Whether --port applies: a network target that gives no port of its own.
    bool TakesPortOption() const { return form == Form::Network && !port; }
};

// A target text that this program refuses; what() says what to write instead.
class TargetTextError : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

// Reads text: "" is the default device; "NAME:" a local device or file; usb:VID:PID[:SERIAL]
// a USB adapter's port; tcp://HOST[:PORT] (an IPv6 address in brackets) and a text without
// a colon a network host. The dialog takes any other text with a colon for a local device
// less its last character, which turns "127.0.0.1:7001" into the file "127.0.0.1:700":
// that is refused here.
TargetText ReadTargetText(const std::string& text);

// One place the stream goes: a target as the user gave it, or the --output file.
struct Target {
    enum class Kind { Destination, OutputFile };

    Kind kind = Kind::Destination;
    std::string text;  // as the user gave it
    engine::Destination destination;
    std::uint16_t port = engine::kDevicePort;
    // A usb:VID:PID[:SERIAL] identity, resolved to its port's path when it is opened.
    bool usb = false;
    // Another target names the same host on another port: the port is part of its name.
    bool namesPort = false;

    // What the target stands for: a device's path, "HOST port N", or the output file.
    std::string Resolved() const;
    // The target as reports name it: its text (HOST:PORT where the port tells it from
    // another target), or "" for the default device.
    std::string DisplayName() const;
};

// The targets the options name, in order; the options have been checked.
std::vector<Target> TargetsFrom(const Options& options);

}  // namespace sender
