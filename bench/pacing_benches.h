// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "bench/bench_source.h"
#include "bench/paired_timer.h"

namespace bench {

// brindlecast-send with and without --line-delay to a pseudo-terminal drained as fast as it
// can be: the median times, and the delays the paced send asked for.
struct PacedTiming {
    double pacedSeconds = 0;
    double unpacedSeconds = 0;
    double delaySeconds = 0;
};
PacedTiming TimePacedLines(const std::string& sendProgram, const BenchSource& source,
                           int lineDelayMs, int repeats);

// brindlecast-send --expect OK to a device that answers every line (first) against a plain
// loop that sends each record of the stream and blocks reading its answer (second), each a
// whole process.
PairedTiming TimeExpectRoundTrip(const std::string& sendProgram, const std::string& floorProgram,
                                 const BenchSource& source, int repeats);

}  // namespace bench
