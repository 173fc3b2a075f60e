// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/setting_refusals.h"

namespace platform {

namespace {

// Compares a line's speed with the one asked for and builds the text of refused settings.
constexpr double kSpeedTolerance = 0.02;

}  // namespace

bool SpeedClose(unsigned got, unsigned asked) {
    // Unsigned subtraction would wrap when got is below asked.
    const double difference = static_cast<double>(got) - static_cast<double>(asked);
    // For 115200 asked the margin is 2304, so 113000 passes.
    return (difference < 0 ? -difference : difference) <= kSpeedTolerance * asked;
}

void AddRefusal(std::string& text, const std::string& asked, const std::string& kept) {
    text += text.empty() ? "The driver did not take " : "; nor ";
    text += asked + " (the line has " + kept + ")";
}

}  // namespace platform
