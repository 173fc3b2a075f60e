// SPDX-License-Identifier: GPL-3.0-or-later
// What the user reads on the live and final lines: percent that reaches 100 only at the end,
// sizes in binary units, time left from the rate so far, and errors of several lines kept
// readable under their target.
#include "send/progress_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using sender::FinalLine;
using sender::LiveLine;

TEST(ProgressText, LiveLineShowsPercentBytesRateAndTimeLeftByWhatTheDeviceAcknowledged) {
    EXPECT_EQ(LiveLine("board7", 0, 3 << 20, 0, 0.0),
              "board7  0%  0 B of 3.0 MiB acknowledged (0 B sent)");
    EXPECT_EQ(
        LiveLine("board7", 1 << 20, 3 << 20, 3 << 18, 2.0),
        "board7  25%  768.0 KiB of 3.0 MiB acknowledged (1.0 MiB sent)  384.0 KiB/s  0:06 left");
    // Everything with the system is not everything with the device.
    EXPECT_EQ(LiveLine("board7", 3 << 20, 3 << 20, 3 << 19, 1.0).substr(0, 11), "board7  50%");
    // One byte short of the end is not done yet.
    EXPECT_EQ(LiveLine("COM1:", 999, 1000, std::nullopt, 1.0).substr(0, 10), "COM1:  99%");
    EXPECT_EQ(LiveLine("COM1:", 1000, 1000, std::nullopt, 1.0),
              "COM1:  100%  1000 B of 1000 B  1000 B/s");
}

// A narrow window loses what matters least first; name and percent stay to the end.
TEST(ProgressText, ANarrowLineDropsTheLeastUsefulFieldsFirst) {
    const std::string full = LiveLine("board7", 1 << 20, 3 << 20, 3 << 18, 2.0);
    const struct {
        std::size_t width;
        const char* line;
    } cases[] = {
        {full.size(),
         "board7  25%  768.0 KiB of 3.0 MiB acknowledged (1.0 MiB sent)  384.0 KiB/s  0:06 left"},
        {full.size() - 1, "board7  25%  768.0 KiB of 3.0 MiB acknowledged  384.0 KiB/s  0:06 left"},
        {69, "board7  25%  768.0 KiB of 3.0 MiB acknowledged  0:06 left"},
        {56, "board7  25%  0:06 left"},
        {22, "board7  25%  0:06 left"},
        {21, "board7  25%"},
        {5, "board7  25%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LiveLine("board7", 1 << 20, 3 << 20, 3 << 18, 2.0, c.width), c.line) << c.width;
}

TEST(ProgressText, LongTransfersCountHours) {
    EXPECT_EQ(sender::FormatDuration(59.2), "1:00");
    EXPECT_EQ(sender::FormatDuration(3723), "1:02:03");
    EXPECT_EQ(sender::FormatBytes(5ull << 30), "5.0 GiB");
}

TEST(ProgressText, FinalLinesSayDoneOrTheErrorIndented) {
    sender::TargetResult done;
    done.bytes = 2048;
    done.seconds = 0.5;
    EXPECT_EQ(FinalLine("board7", done, 2048),
              "board7  done, 2048 bytes (2.0 KiB) in 0.50 s, 4.0 KiB/s\n");

    sender::TargetResult failed;
    failed.status = sender::ExitStatus::TargetFailed;
    failed.bytes = 10;
    failed.error = "Access to \"/dev/ttyS0\" was denied.\nSystem error: Permission denied.";
    EXPECT_EQ(FinalLine("COM1:", failed, 2048),
              "COM1:  failed after 10 of 2048 bytes: Access to \"/dev/ttyS0\" was denied.\n"
              "  System error: Permission denied.\n");

    sender::TargetResult unacknowledged;
    unacknowledged.status = sender::ExitStatus::Interrupted;
    unacknowledged.bytesSent = 1500;
    unacknowledged.error = "Interrupted by SIGINT.";
    EXPECT_EQ(FinalLine("board7", unacknowledged, 2048),
              "board7  interrupted after 0 of 2048 bytes acknowledged, 1500 sent: Interrupted by "
              "SIGINT.\n");
    unacknowledged.bytes = 1000;
    EXPECT_EQ(FinalLine("board7", unacknowledged, 2048),
              "board7  interrupted after 1000 of 2048 bytes acknowledged, 1500 sent: Interrupted "
              "by SIGINT.\n");
}

}  // namespace
