// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/check_speed.h"

#include <fcntl.h>

#include <stdexcept>

#include "bench/paired_timer.h"
#include "platform/posix/unique_fd.h"
#include "platform/shared_source.h"
#include "send/check/check_source.h"
#include "send/check/peer_tool.h"  // the tests' runner for peer tools, from tests/

namespace bench {

namespace {

// Two ways of reading the same S-record file are timed: srec_info as a child process and
// CheckSource within this process. Each runner throws unless its tool passes the file, so a failed
// run never yields a time.
constexpr double kMiB = 1 << 20;
constexpr int kSrecInfoTimeLimitSeconds = 600;

void RunSrecInfo(const std::string& path) {
    const testing_support::ToolRun run =
        testing_support::RunTool({"srec_info", path}, kSrecInfoTimeLimitSeconds);
    if (run.exitStatus != 0)
        throw std::runtime_error("srec_info did not pass " + path + " (is srecord installed?)\n" +
                                 run.output);
}

// A file without data bytes counts as a failure even if it is not refused. The byte count returned
// becomes the size behind both speeds.
std::uint64_t RunCheck(const std::string& path) {
    const auto source = platform::OpenSharedSource(path);
    const check::CheckReport report = check::CheckSource(*source, path, engine::FileKind::Flash);
    if (report.Refused() || report.records.dataBytes == 0)
        throw std::runtime_error("the check did not pass " + path);
    return report.bytes;
}

}  // namespace

// For example, 134217728 bytes in 2 s are 128 MiB / 2 = 64 MiB/s.
double CheckSpeed::SrecInfoMiBps() const { return fileBytes / kMiB / srecInfoSeconds; }

double CheckSpeed::CheckMiBps() const { return fileBytes / kMiB / checkSeconds; }

CheckSpeed MeasureCheckSpeed(const std::string& path, int srecInfoRepeats, int checkRepeats) {
    CheckSpeed speed;
    // The check runs first, so a file it refuses throws before any srec_info run.
    speed.checkSeconds = TimeMedian(checkRepeats, [&] { speed.fileBytes = RunCheck(path); });
    speed.srecInfoSeconds = TimeMedian(srecInfoRepeats, [&] { RunSrecInfo(path); });
    return speed;
}

}  // namespace bench
