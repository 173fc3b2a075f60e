// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "bench/bench_source.h"
#include "bench/paired_timer.h"

namespace bench {

// The program's Run (first) against the floor loop (second) for one destination each. Every
// run of either is checked: what arrives must be the framed stream exactly.

// To a receiver on 127.0.0.1, against one send per write.
PairedTiming TimeNetwork(const BenchSource& source, int repeats);

// The program sending medium (first) and large (second) to the same receiver, in alternation.
PairedTiming TimeNetworkScaling(const BenchSource& medium, const BenchSource& large, int repeats);

// The whole stream sent in large blocks to the same receiver, median seconds.
double TimeNetworkInBlocks(const BenchSource& source, int repeats);

// Through a pseudo-terminal in raw mode, against write and tcdrain per write.
PairedTiming TimeSerial(const BenchSource& source, int repeats);

// Into the existing regular file devicePath, against one write per write and a final
// fdatasync, which the program's close makes too.
PairedTiming TimeRegularFile(const BenchSource& source, const std::string& devicePath, int repeats);

}  // namespace bench
