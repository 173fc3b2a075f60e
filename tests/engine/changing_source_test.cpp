// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <thread>
#include <tuple>

#include "engine/guarded_source.h"
#include "engine/transfer_procedure.h"
#include "support/expected_stream.h"
#include "support/held_target.h"
#include "support/quick_settings.h"
#include "support/recording_ui.h"
#include "support/rewrite_cases.h"
#include "support/rewrite_in_place.h"
#include "support/temp_dir.h"

namespace {

using testing_support::HeldTarget;
using testing_support::RewriteCase;

// Far more than the system's buffers between the transfer and a device that takes nothing.
constexpr int kLines = 200'000;

// Rewrites a source file in place while its transfer is stuck halfway, and checks that the
// transfer fails instead of finishing. A held device pins the transfer while the test swaps the
// content, then releases the device and joins the thread. What arrived must be an unfinished
// stream of the original content.
class ChangingSourceTest : public ::testing::TestWithParam<testing_support::HeldRewrite> {};

TEST_P(ChangingSourceTest, FailsTheTransferWithoutTheTerminatorAndSendsOnlyCheckedLines) {
    const auto [kind, rewrite] = GetParam();
    testing_support::TempDir dir;
    const std::string before = testing_support::ImageLines(kLines, 'S');
    const std::string source = dir.Write("image.hex", before);
    HeldTarget device(kind);
    engine::TransferSettings settings = testing_support::QuickSettings(device.Port());
    // The held device takes nothing, so this limit has to outlast the rewrite, or a stall error
    // would end the transfer first.
    settings.limits.sendStallTimeout = std::chrono::seconds(20);
    testing_support::RecordingUi ui;

    std::exception_ptr failure;
    std::thread transfer([&] {
        try {
            engine::TransferProcedure(settings).Run(device.Target(), source, ui);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    const bool sending = device.WaitUntilSending();
    // linesAfter acts as a percentage: 200,000 / 100 gives 2,000 lines per unit, so 50 would leave
    // 100,000 lines.
    if (sending)
        testing_support::RewriteInPlace(
            source, testing_support::ImageLines(kLines / 100 * rewrite.linesAfter, rewrite.fill));
    // Release and join come before the ASSERT lines, which return at once: destroying a thread
    // that is still joinable terminates the process.
    device.Release();
    transfer.join();
    const std::string received = device.Received();

    ASSERT_TRUE(sending);
    ASSERT_TRUE(failure) << "reported done with the file changed under it";
    try {
        // An exception of another type passes this catch, and gtest reports it as a failure.
        std::rethrow_exception(failure);
    } catch (const engine::SourceChanged& changed) {
        EXPECT_NE(std::string(changed.what()).find("changed while it was being sent"),
                  std::string::npos);
        EXPECT_NE(std::string(changed.what()).find("incomplete image"), std::string::npos);
    }
    EXPECT_TRUE(testing_support::IsAnUnfinishedStreamOf(before, received, testing_support::AbortOf(kind)));
}

INSTANTIATE_TEST_SUITE_P(HeldTargets, ChangingSourceTest, testing_support::EveryHeldRewrite(),
                         testing_support::HeldRewriteName);

}  // namespace
