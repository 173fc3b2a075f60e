// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/transfer_procedure.h"
#include "platform/file_error.h"
#include "support/loopback_receiver.h"
#include "support/pseudo_terminal.h"
#include "support/quick_settings.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// The stall bound the cases run with: long enough that a loaded machine keeps well within
// twice it, which a bound counted once per wait would reach.
constexpr milliseconds kBound{1500};

enum class Device { Network, Terminal };

struct StallCase {
    const char* name;
    Device device;
    // How many 80-byte lines the file has: few enough that the system's buffers take them
    // all and the close waits, or so many that a write waits.
    int lines;
};

class StallBoundTest : public ::testing::TestWithParam<StallCase> {};

TEST_P(StallBoundTest, ADeviceThatNeverReadsFailsAfterOneBound) {
    const StallCase& c = GetParam();
    testing_support::TempDir dir;
    std::string source;
    for (int i = 0; i < c.lines; ++i) source += std::string(78, 'S') + "\r\n";
    const std::string file = dir.Write("image.hex", source);

    std::unique_ptr<testing_support::LoopbackReceiver> receiver;
    std::unique_ptr<testing_support::PseudoTerminal> line;
    std::string target;
    std::uint16_t port = 0;
    if (c.device == Device::Network) {
        testing_support::LoopbackReceiver::Options options;
        options.neverRead = true;
        options.receiveBuffer = 4096;
        receiver = std::make_unique<testing_support::LoopbackReceiver>(options);
        target = "127.0.0.1";
        port = receiver->Port();
    } else {
        line = std::make_unique<testing_support::PseudoTerminal>();
        target = line->SlavePath() + ":";
    }
    engine::TransferSettings settings = testing_support::QuickSettings(port);
    settings.limits.sendStallTimeout = kBound;
    testing_support::RecordingUi ui;

    const auto start = steady_clock::now();
    EXPECT_THROW(engine::TransferProcedure(settings).Run(target, file, ui), platform::FileError);
    const auto waited = steady_clock::now() - start;
    EXPECT_GE(waited, kBound);
    EXPECT_LT(waited, 2 * kBound - milliseconds(200));
}

INSTANTIATE_TEST_SUITE_P(
    Devices, StallBoundTest,
    ::testing::Values(StallCase{"NetworkCloseWaits", Device::Network, 20'000},
                      StallCase{"NetworkWriteWaits", Device::Network, 200'000},
                      StallCase{"TerminalWriteWaits", Device::Terminal, 20'000}),
    [](const ::testing::TestParamInfo<StallCase>& info) { return info.param.name; });

}  // namespace
