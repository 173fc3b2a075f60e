#pragma once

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

}  // namespace bench
