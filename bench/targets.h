#pragma once

namespace bench {

// What the program must reach against the floor, and what its memory may grow by.
inline constexpr double kMinimumRatio = 0.90;
inline constexpr double kScalingLow = 7;
inline constexpr double kScalingHigh = 9;
inline constexpr double kMemoryAllowanceMiB = 16;

}  // namespace bench
