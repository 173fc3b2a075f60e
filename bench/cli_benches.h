// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "bench/bench_source.h"
#include "bench/paired_timer.h"

namespace bench {

// The programs the command-line benchmarks start: brindlecast-send, and a program that runs
// one TransferProcedure::Run, the dialog's path, to a given port.
struct CliPrograms {
    std::string send;
    std::string procedure;
};

// Each run is a whole process sending source to receivers on 127.0.0.1, and what every
// receiver got is checked against the framed stream.

// brindlecast-send (first) against the procedure's program (second).
PairedTiming TimeCliNetwork(const CliPrograms& programs, const BenchSource& source, int repeats);

// brindlecast-send with the check (first) against brindlecast-send --no-check (second).
PairedTiming TimeCheckCost(const CliPrograms& programs, const BenchSource& source, int repeats);

// brindlecast-send to one receiver (first) against to targets receivers at once (second).
PairedTiming TimeFanout(const CliPrograms& programs, const BenchSource& source, int targets,
                        int repeats);

// brindlecast-send --check-only (first) against srec_info (second) over the same file.
PairedTiming TimeCheckOnly(const CliPrograms& programs, const BenchSource& source, int repeats);

// The median time of brindlecast-send --check-only over the file at path, run on one
// processor.
double TimeCheckOnlyOnOneCore(const CliPrograms& programs, const std::string& path, int repeats);

}  // namespace bench
