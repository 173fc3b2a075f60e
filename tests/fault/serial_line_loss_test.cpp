// SPDX-License-Identifier: GPL-3.0-or-later
// A serial line that goes away mid-transfer, played by a pseudo-terminal whose far side is
// closed after N bytes, and one whose far side stops reading: a file error reaches the
// caller, nothing stays open, and where the line still exists its settings are the user's
// again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "engine/transfer_procedure.h"
#include "platform/file_error.h"
#include "platform/posix/unique_fd.h"
#include "support/expected_stream.h"
#include "support/open_descriptors.h"
#include "support/pseudo_terminal.h"
#include "support/quick_settings.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace {

using platform::FileError;
using testing_support::TempDir;

// About 1 MiB of Flash lines: far more than a pseudo-terminal buffers.
std::string LargeSource(const TempDir& dir) {
    std::string bytes;
    for (int i = 0; i < 13'000; ++i) bytes += "S325" + std::string(74, 'B') + "\r\n";
    return dir.Write("main.hex", bytes);
}

bool SameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && ::cfgetospeed(&a) == ::cfgetospeed(&b) &&
           ::cfgetispeed(&a) == ::cfgetispeed(&b);
}

class SerialLineLoss : public testing::Test {
  protected:
    // Reads the far side until count bytes came, then closes it, as an unplugged adapter.
    std::thread CloseFarSideAfter(size_t count) {
        return std::thread([this, count] {
            size_t got = 0;
            char bytes[4096];
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (got < count && std::chrono::steady_clock::now() < deadline) {
                pollfd pfd{line_.Master(), POLLIN, 0};
                if (::poll(&pfd, 1, 10) <= 0) continue;
                const ssize_t n =
                    ::read(line_.Master(), bytes, std::min(sizeof bytes, count - got));
                if (n > 0) got += static_cast<size_t>(n);
            }
            line_.CloseMaster();
        });
    }

    testing_support::PseudoTerminal line_;
    const std::string& path_ = line_.SlavePath();
};

class FarSideClosed : public SerialLineLoss, public testing::WithParamInterface<size_t> {};

TEST_P(FarSideClosed, GivesAFileErrorAndLeavesNothingOpen) {
    TempDir dir;
    const std::string source = LargeSource(dir);
    const int before = testing_support::OpenDescriptorCount();
    std::thread farSide = CloseFarSideAfter(GetParam());
    testing_support::RecordingUi ui;
    const auto start = std::chrono::steady_clock::now();
    bool raised = false;
    try {
        engine::TransferProcedure(testing_support::QuickSettings()).Run(path_ + ":", source, ui);
    } catch (const FileError&) {
        raised = true;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    farSide.join();
    // A line that goes while the header's flush waits fails the header, which the procedure
    // reports itself; anywhere later the error reaches the caller.
    const bool inHeader = GetParam() < testing_support::kFlashHeader.size();
    if (raised || !inHeader) {
        EXPECT_TRUE(raised) << "a lost line was reported as sent";
        EXPECT_TRUE(ui.messages.empty());
    } else {
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].rfind("Header write failure \n", 0), 0u) << ui.messages[0];
    }
    EXPECT_EQ(testing_support::OpenDescriptorCount(), before - 1) << "all but the far side";
}

// In the header, in the S0 record, at the first line, among the lines, well into the file.
INSTANTIATE_TEST_SUITE_P(AfterBytes, FarSideClosed,
                         testing::Values(4, 20, 26, 26 + 80 * 7 + 3, 300'000));

TEST_F(SerialLineLoss, ALineThatStopsTakingBytesFailsAndGetsItsSettingsBack) {
    TempDir dir;
    const std::string source = LargeSource(dir);
    const int before = testing_support::OpenDescriptorCount();
    testing_support::RecordingUi ui;
    const auto start = std::chrono::steady_clock::now();
    try {
        engine::TransferProcedure(testing_support::QuickSettings()).Run(path_ + ":", source, ui);
        FAIL() << "1 MiB went into a line nobody reads";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Cause(), platform::FileErrorCause::HardIO);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(SameSettings(line_.CurrentSettings(), line_.UserSettings()))
        << "the line was left in raw output";
    EXPECT_EQ(testing_support::OpenDescriptorCount(), before);
}

}  // namespace
