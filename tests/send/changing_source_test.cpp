// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "send/send_process.h"
#include "support/expected_stream.h"
#include "support/held_target.h"
#include "support/rewrite_cases.h"
#include "support/rewrite_in_place.h"
#include "support/temp_dir.h"

namespace {

using testing_support::HeldTarget;
using testing_support::RewriteCase;

// Far more than the system's buffers between the program and a device that takes nothing.
constexpr int kLines = 200'000;

// A parameter pairs a kind of held target with a rewrite, so the one test body below runs once for
// each pair.
class ChangingSource : public ::testing::TestWithParam<testing_support::HeldRewrite> {};

// The order carries the test: the run has to be stuck partway through the source when the file is
// rewritten, and the device is released only afterwards, so the rest of the send meets the changed
// content.
TEST_P(ChangingSource, FailsTheTargetSaysWhyAndTheDeviceGetsNoTerminator) {
    const auto [kind, rewrite] = GetParam();
    testing_support::TempDir dir;
    const std::string before = testing_support::ImageLines(kLines, 'S');
    const std::string source = dir.Write("image.hex", before);
    HeldTarget device(kind);
    std::vector<std::string> arguments = {"--no-check", "--json", source, device.Target()};
    if (kind == HeldTarget::Kind::Network)
        arguments.insert(arguments.begin(), {"--port", std::to_string(device.Port())});
    testing_support::SendProcess run(arguments);
    // Kept in a variable and asserted after Wait, because a failed ASSERT here would return before
    // the device is released and the run's outcome is collected.
    const bool sending = device.WaitUntilSending();
    // linesAfter acts as a percentage of kLines: 50 would give 200000 / 100 * 50 = 100000 lines.
    if (sending)
        testing_support::RewriteInPlace(
            source, testing_support::ImageLines(kLines / 100 * rewrite.linesAfter, rewrite.fill));
    device.Release();
    const testing_support::SendOutcome outcome = run.Wait();
    const std::string received = device.Received();

    ASSERT_TRUE(sending) << outcome.err;
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_NE(outcome.err.find("changed while it was being sent"), std::string::npos)
        << outcome.err;
    EXPECT_NE(outcome.err.find("incomplete image"), std::string::npos) << outcome.err;
    // Only the first line of the output is parsed, as the one JSON object for the single target.
    std::istringstream lines(outcome.out);
    std::string first;
    std::getline(lines, first);
    const nlohmann::json target = nlohmann::json::parse(first);
    EXPECT_EQ(target["result"], "error");
    if (kind == HeldTarget::Kind::Terminal) {
        EXPECT_EQ(target["bytes"], received.size());
    } else {
        // An aborted connection can lose bytes already handed to the system, so the reported count
        // must equal the acknowledged one, and what arrived is only bounded by what was sent.
        EXPECT_EQ(target["bytes"], target["bytes_acknowledged"]);
        EXPECT_LE(received.size(), target["bytes_sent"].get<std::size_t>());
    }
    // Compared with the content from before the rewrite, so bytes of the new content reaching the
    // device would fail here.
    EXPECT_TRUE(testing_support::IsAnUnfinishedStreamOf(before, received, testing_support::AbortOf(kind)));
}

INSTANTIATE_TEST_SUITE_P(HeldTargets, ChangingSource, testing_support::EveryHeldRewrite(),
                         testing_support::HeldRewriteName);

}  // namespace
