// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one transfer in a process of its own and prints its resident size just before the
// transfer and its peak afterwards, in KiB, as "BASELINE PEAK". The benchmark starts it,
// so that nothing the benchmark itself holds counts against the transfer.
#include <cstdio>

#include "bench/resident_memory.h"
#include "bench/silent_transfer.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TARGET SOURCE\n", argv[0]);
        return 2;
    }
    const bench::ResidentMemory before = bench::ResidentMemory::OfThisProcess();
    if (!bench::RunSilentTransfer({}, argv[1], argv[2])) return 1;
    const bench::ResidentMemory after = bench::ResidentMemory::OfThisProcess();
    std::printf("%llu %llu\n", static_cast<unsigned long long>(before.currentKiB),
                static_cast<unsigned long long>(after.peakKiB));
    return 0;
}
