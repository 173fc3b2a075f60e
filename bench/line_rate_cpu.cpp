// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/line_rate_cpu.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/child_run.h"
#include "bench/pty_drain.h"
#include "bench/transfer_check.h"

namespace bench {

namespace {

// Compares the CPU time of two sender programs that write the same stream to one pseudo-terminal.
// Each pair runs the floor and then the program through cpuOf, which tells the line what to
// expect, runs the child and takes the growth in the children's CPU time. The pairs are reduced to
// medians at the end.
constexpr std::chrono::milliseconds kRunBound{300'000};
constexpr std::chrono::milliseconds kArrivalBound{60'000};

double Seconds(const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; }

// The CPU seconds of the children waited for so far.
double ChildrenCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // An even count gives the upper of the two middle values: the third of four. The list must not
    // be empty.
    return values[values.size() / 2];
}

}  // namespace

LineRateCpu CpuLineRate(const std::string& sendProgram, const std::string& floorProgram,
                        const BenchSource& source, int repeats) {
    PtyDrain line(kLineBytesPerSecond);
    const auto cpuOf = [&](const std::vector<std::string>& argv, const char* what) {
        line.Expect(source.framed.Bytes());
        const double before = ChildrenCpuSeconds();
        RunChild(argv, kRunBound);
        // Read before the wait for delivery, so that only the child's run lies between the two
        // readings: 0.50 s before and 0.62 s after give 0.12 s.
        const double cpu = ChildrenCpuSeconds() - before;
        RequireDelivered(line.WaitForDelivery(kArrivalBound), what);
        return cpu;
    };
    std::vector<double> floors;
    std::vector<double> programs;
    std::vector<double> ratios;
    for (int i = 0; i < std::max(1, repeats); ++i) {
        const double floor =
            cpuOf({floorProgram, line.SlavePath(), source.path}, "the line floor to a pty");
        const double program =
            cpuOf({sendProgram, source.path, line.SlavePath() + ":"}, "brindlecast-send to a pty");
        floors.push_back(floor);
        programs.push_back(program);
        // The lower bound avoids a division by zero when a run is too short to register.
        ratios.push_back(floor / std::max(program, 1e-6));
    }
    return {Median(programs), Median(floors), Median(ratios)};
}

}  // namespace bench
