// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/paired_timer.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/cpu_pinning.h"

namespace bench {

namespace {

// Times candidates by wall clock and by CPU time and reports medians. Run makes one measurement,
// calling prepare outside the timed part. TimePaired alternates two candidates and also takes the
// ratio within each pair, so that a slow drift of the machine touches both sides alike; TimeMedian
// does the same for a single candidate without ratios.
struct Spent {
    double wall = 0;
    double processor = 0;

    double By(Measure measure) const { return measure == Measure::kWallTime ? wall : processor; }
};

double Seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// User and system time of this process's threads and of its children that have been waited
// for.
double ProcessorSeconds() {
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        ::getrusage(who, &usage);
        total += Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    }
    return total;
}

Spent Run(const std::function<void()>& candidate, const std::function<void()>& prepare) {
    // Prepare also runs before the warm-ups. A caller that uses it to check the previous run must
    // check the last one itself, as nothing follows that.
    if (prepare) prepare();
    // Read outside the two clock readings, so that its own system calls do not add to the wall
    // time.
    const double processorBefore = ProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();
    candidate();
    const auto end = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(end - start).count(),
            ProcessorSeconds() - processorBefore};
}

double Seconds(const std::function<void()>& candidate, const std::function<void()>& prepare) {
    return Run(candidate, prepare).wall;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // An even count averages the middle two: 1, 2, 4, 8 give 3. The list must not be empty.
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool Verbose() { return std::getenv("BRINDLECAST_BENCH_VERBOSE") != nullptr; }

}  // namespace

PairedTiming TimePaired(int repeats, const std::function<void()>& first,
                        const std::function<void()>& second, const std::function<void()>& prepare,
                        Measure measure) {
    // Held at function scope, so that the pinning lasts through the warm-ups and all pairs.
    std::unique_ptr<CpuPinning> pinned;
    if (measure == Measure::kProcessorTime) pinned = std::make_unique<CpuPinning>();
    // One unmeasured run of each, so that first-use costs such as cold caches stay out of the
    // figures.
    Run(first, prepare);
    Run(second, prepare);
    std::vector<double> firstTimes;
    std::vector<double> secondTimes;
    std::vector<double> ratios;
    // At least one pair runs even for zero or negative repeats, which keeps the lists given to
    // Median from being empty.
    for (int pair = 0; pair < std::max(repeats, 1); ++pair) {
        Spent firstTime;
        Spent secondTime;
        // The order swaps with each pair, so that neither candidate always gains or loses by going
        // second.
        if (pair % 2 == 0) {
            firstTime = Run(first, prepare);
            secondTime = Run(second, prepare);
        } else {
            secondTime = Run(second, prepare);
            firstTime = Run(first, prepare);
        }
        if (Verbose())
            std::fprintf(stderr, "  pair %d: %.4f s, %.4f s on the clock; %.4f s, %.4f s CPU\n",
                         pair, firstTime.wall, secondTime.wall, firstTime.processor,
                         secondTime.processor);
        // The reported times are wall times whatever the measure; only the ratio follows it.
        firstTimes.push_back(firstTime.wall);
        secondTimes.push_back(secondTime.wall);
        // Second over first: 2 s against 3 s gives 1.5, so a value above 1 means that the first
        // spent less.
        ratios.push_back(secondTime.By(measure) / firstTime.By(measure));
    }
    return {Median(firstTimes), Median(secondTimes), Median(ratios)};
}

double TimeMedian(int repeats, const std::function<void()>& candidate,
                  const std::function<void()>& prepare) {
    // A warm-up whose time is dropped.
    Seconds(candidate, prepare);
    std::vector<double> times;
    for (int run = 0; run < std::max(repeats, 1); ++run)
        times.push_back(Seconds(candidate, prepare));
    return Median(times);
}

}  // namespace bench
