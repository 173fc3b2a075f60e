// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/pacing_benches.h"

#include <sys/socket.h>

#include <chrono>
#include <stdexcept>
#include <vector>

#include "bench/answering_device.h"
#include "bench/child_run.h"
#include "bench/handshake_floor.h"
#include "bench/pty_drain.h"
#include "bench/transfer_check.h"

namespace bench {

namespace {

// Times whole runs of the send program where pacing or answers set the speed. TimePacedLines sends
// to a drained pseudo-terminal with and without a line delay, and counts the wait for delivery as
// part of each run. TimeExpectRoundTrip pairs the program with a floor program, both against one
// answering device.
constexpr std::chrono::milliseconds kRunBound{120'000};
constexpr std::chrono::milliseconds kArrivalBound{60'000};

}  // namespace

PacedTiming TimePacedLines(const std::string& sendProgram, const BenchSource& source,
                           int lineDelayMs, int repeats) {
    PtyDrain line;
    const std::string target = line.SlavePath() + ":";
    const auto run = [&](const std::vector<std::string>& argv) {
        // The expected bytes are set before the child starts, so that its output is compared with
        // this run's stream.
        line.Expect(source.framed.Bytes());
        RunChild(argv, kRunBound);
        RequireDelivered(line.WaitForDelivery(kArrivalBound), "brindlecast-send to a pty");
    };
    PacedTiming timing;
    timing.pacedSeconds = TimeMedian(repeats, [&] {
        run({sendProgram, "--line-delay", std::to_string(lineDelayMs), source.path, target});
    });
    timing.unpacedSeconds = TimeMedian(repeats, [&] { run({sendProgram, source.path, target}); });
    // One delay is counted per record: 2000 records at 5 ms make 10 s. The cast comes first, so
    // the arithmetic is in floating point.
    timing.delaySeconds =
        static_cast<double>(StreamRecords(source.framed.Bytes()).size()) * lineDelayMs / 1000.0;
    return timing;
}

PairedTiming TimeExpectRoundTrip(const std::string& sendProgram, const std::string& floorProgram,
                                 const BenchSource& source, int repeats) {
    // One device serves both candidates for all repeats, so it has to outlive the timing call.
    AnsweringDevice device;
    const std::string port = std::to_string(device.Port());
    // Each line waits for the device's answer: the round trips decide, on the clock.
    return TimePaired(
        repeats,
        [&] {
            RunChild({sendProgram, "--expect", "OK", "--port", port, source.path, "127.0.0.1"},
                     kRunBound);
        },
        [&] {
            RunChild({floorProgram, port, source.path}, kRunBound);
        },
        {}, Measure::kWallTime);
}

}  // namespace bench
