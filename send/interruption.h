// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exception>
#include <string>

#include "platform/interruption_watch.h"

namespace sender {

// Raised wherever a transfer waits or finishes a line once the user or the system asked the
// program to stop (platform::InterruptionWatch), so that every stream unwinds and releases
// what it holds: serial lines get their settings back, connections close.
class Interrupted : public std::exception {
  public:
    const char* what() const noexcept override { return "interrupted"; }
};

inline void ThrowIfInterrupted() {
    if (platform::InterruptionWatch::Requested()) throw Interrupted();
}

// What the reports say of an interruption, such as "Interrupted by SIGINT." or
// "Interrupted by Ctrl-C.".
inline std::string InterruptionText() {
    return std::string("Interrupted by ") + platform::InterruptionWatch::RequestName() + ".";
}

}  // namespace sender
