// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace bench {

// srec_info against the source check over one S-record file already in the page cache.
struct CheckSpeed {
    std::uint64_t fileBytes = 0;
    double srecInfoSeconds = 0;  // medians
    double checkSeconds = 0;

    double SrecInfoMiBps() const;
    double CheckMiBps() const;
    // How many times as long srec_info takes as the check.
    double Ratio() const { return srecInfoSeconds / checkSeconds; }
};

// The target for Ratio() over a 128 MiB file.
inline constexpr double kMinimumCheckVsSrecInfo = 60;

// Times srec_info, a process per run, and CheckSource in this process over the S-record file
// at path: each once untimed, then the median of its repeats. Raises std::runtime_error when
// either does not pass the file, since the time of a check that failed would mean nothing.
CheckSpeed MeasureCheckSpeed(const std::string& path, int srecInfoRepeats, int checkRepeats);

}  // namespace bench
