#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/destination.h"
#include "send/command_line.h"

namespace sender {

// One place the stream goes: a target in the dialog's syntax, or the --output file.
struct Target {
    enum class Kind { Destination, OutputFile };

    Kind kind = Kind::Destination;
    std::string text;  // as the user gave it
    engine::Destination destination;
    std::uint16_t port = engine::kDevicePort;
    // A usb:VID:PID[:SERIAL] identity, resolved to its port's path when it is opened.
    bool usb = false;

    // What the target stands for: a device's path, "HOST port N", or the output file.
    std::string Resolved() const;
    // The target as reports name it: its text, or "" for the default device.
    std::string DisplayName() const;
};

// The targets the options name, in order.
std::vector<Target> TargetsFrom(const Options& options);

}  // namespace sender
