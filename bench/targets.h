// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace bench {

// What the program must reach against the floor, and what its memory may grow by.
inline constexpr double kMinimumRatio = 0.90;
inline constexpr double kScalingLow = 7;
inline constexpr double kScalingHigh = 9;
inline constexpr double kMemoryAllowanceMiB = 16;

// What brindlecast-send must reach: as a whole process against the procedure's program, with
// its check against without it, eight targets at once against eight times one (for each of
// min(8, cores / 2) cores). Its check against srec_info's is kMinimumCheckVsSrecInfo.
inline constexpr double kCliMinimumRatio = 0.95;
inline constexpr double kCheckCostMinimumRatio = 0.97;
inline constexpr int kFanoutTargets = 8;
inline constexpr double kFanoutMinimumRatio = 0.6;

// What brindlecast-send --check-only must read a second on one processor, in MiB.
inline constexpr double kMinimumCheckOneCoreMiBps = 1000;

// A paced send may take no more than a twentieth longer than its delays and its unpaced time.
inline constexpr double kMinimumPacingRatio = 0.95;
// The CPU a send to a 115200-baud line costs may be twice a write-per-line loop's at most.
inline constexpr double kMinimumLineRateCpuRatio = 0.5;

// The CPU seconds 30 s of --wait for a device that never comes may cost beyond the program's
// start and end.
inline constexpr double kMaximumWaitingCpuSeconds = 0.005;

}  // namespace bench
