// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "bench/bench_source.h"
#include "bench/paired_timer.h"

namespace bench {

struct LabRoundTripTimings {
    // The program's Run (first) against one send of the whole framed stream on the same
    // kind of socket (second).
    PairedTiming programAgainstBulk;
    // The median time of one send per write of the stream, for context: what the per-line
    // contract costs any sender on this link.
    double perWriteSeconds = 0;
};

// Sends to a simulated device in the device lab behind a link of 50 ms round trip. Every run
// is checked by the device: the framed stream exactly, by its digest. Needs root, as the lab
// does.
LabRoundTripTimings TimeLabRoundTrip50(const BenchSource& source, int repeats);

// The fan-out over slow links: so many lab devices, each behind a link of 20 ms round trip,
// and the share of one device's send time that sending to all of them at once must reach.
inline constexpr int kLabFanoutDevices = 32;
inline constexpr double kLabFanoutMinimumRatio = 0.5;

// brindlecast-send (sendProgram), run in the lab's sender namespace, to kLabFanoutDevices
// devices at once (first) against to one of them (second). Every device checks what it got
// against the framed stream.
PairedTiming TimeLabFanout(const std::string& sendProgram, const BenchSource& source, int repeats);

}  // namespace bench
