// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace bench {

// What the members of a pair are compared by. Where the processor bounds both, by the
// processor time (user and system) that this process and its children spend, all of them
// kept on the same few processors (CpuPinning): another program's load then changes neither
// member's figure, as it changes their time on the clock. Where latency or running side by
// side decides, by the time on the clock, on every processor.
enum class Measure { kProcessorTime, kWallTime };

// Medians of two candidates timed in alternation.
struct PairedTiming {
    // On the clock, whatever the measure.
    double firstSeconds = 0;
    double secondSeconds = 0;
    // The median over the pairs of the second's time over the first's, by the measure. Pairs
    // run back to back, so a slow spell of the machine lands on both members of a pair. With
    // the program first and the floor second it is the program's throughput as a share of
    // the floor's.
    double secondOverFirst = 0;
};

// Runs each candidate once untimed, then repeats times each, swapping which goes first
// from one pair to the next so that neither always runs on a warmer machine. prepare, when
// given, runs untimed before every run of either.
PairedTiming TimePaired(int repeats, const std::function<void()>& first,
                        const std::function<void()>& second,
                        const std::function<void()>& prepare = {},
                        Measure measure = Measure::kProcessorTime);

// The median time of repeats runs of one candidate, after one untimed run.
double TimeMedian(int repeats, const std::function<void()>& candidate,
                  const std::function<void()>& prepare = {});

}  // namespace bench
