// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "bench/bench_source.h"

namespace bench {

// The rate of a 115200-baud line: ten bits a byte.
inline constexpr double kLineBytesPerSecond = 11'520;

// The CPU time (user and system) brindlecast-send spends sending source to a pseudo-terminal
// read at the line's rate, against that of floorProgram (a plain write-per-record loop) doing
// the same, each a whole process: the medians over repeats pairs.
struct LineRateCpu {
    double programSeconds = 0;
    double floorSeconds = 0;
    double floorOverProgram = 0;  // the median of the pairs' ratios
};
LineRateCpu CpuLineRate(const std::string& sendProgram, const std::string& floorProgram,
                        const BenchSource& source, int repeats);

}  // namespace bench
