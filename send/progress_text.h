// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "send/target_result.h"

namespace sender {

// "512 B", "12.3 KiB", "4.0 MiB", "1.5 GiB".
std::string FormatBytes(std::uint64_t bytes);
// "0:07", "12:34", "1:02:03"; seconds rounded up.
std::string FormatDuration(double seconds);

// The line a running target is shown with: name, percent, bytes of total, throughput and time
// left, all of them by what the device acknowledged where that is known, with what was sent
// beside it, for example
// "board7  37%  1.1 MiB of 2.9 MiB acknowledged (1.2 MiB sent)  3.1 MiB/s  0:01 left". Where
// the line is longer than width (0: any length), what was sent goes first, then the rate,
// the bytes and the time left; the name and percent stay.
std::string LiveLine(const std::string& name, std::uint64_t sent, std::uint64_t total,
                     std::optional<std::uint64_t> acknowledged, double elapsedSeconds,
                     std::size_t width = 0);

// What a target ended with, closed by a line end: done with bytes and time, or the error,
// whose further lines are indented under the first.
std::string FinalLine(const std::string& name, const TargetResult& result, std::uint64_t total);

}  // namespace sender
