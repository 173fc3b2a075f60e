// SPDX-License-Identifier: GPL-3.0-or-later
// What a target's bytes count when a transfer stops while its device holds its reads: a
// terminal has every byte handed to it, the part of a line included; a network device has
// what it acknowledged, and what was sent is a second figure beside it.
#include <gtest/gtest.h>
#include <signal.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "send/send_process.h"
#include "support/held_target.h"
#include "support/rewrite_cases.h"
#include "support/temp_dir.h"

namespace {

using testing_support::HeldTarget;

// Far more than the system's buffers between the program and a device that takes nothing.
constexpr int kLines = 200'000;
// A terminal's far side shows at most this much unread, a full line discipline's buffer.
constexpr size_t kHeldBytes = 4095;

class DeliveryCount : public ::testing::TestWithParam<HeldTarget::Kind> {};

TEST_P(DeliveryCount, AnInterruptedTransferCountsWhatTheDeviceHas) {
    const HeldTarget::Kind kind = GetParam();
    testing_support::TempDir dir;
    const std::string source = dir.Write("image.hex", testing_support::ImageLines(kLines, 'S'));
    HeldTarget device(kind);
    std::vector<std::string> arguments = {"--no-check", "--json", source, device.Target()};
    if (kind == HeldTarget::Kind::Network)
        arguments.insert(arguments.begin(), {"--port", std::to_string(device.Port())});
    testing_support::SendProcess run(arguments);
    const bool holding = device.WaitUntilHolding(kHeldBytes);
    run.Signal(SIGINT);
    const testing_support::SendOutcome outcome = run.Wait();
    device.Release();
    const std::string received = device.Received();

    ASSERT_TRUE(holding) << outcome.err;
    EXPECT_EQ(outcome.status, 130) << outcome.err;
    std::istringstream lines(outcome.out);
    std::string first;
    std::getline(lines, first);
    const nlohmann::json target = nlohmann::json::parse(first);
    const auto bytes = target["bytes"].get<std::uint64_t>();
    if (kind == HeldTarget::Kind::Terminal) {
        EXPECT_EQ(bytes, received.size());
        EXPECT_FALSE(target.contains("bytes_sent"));
        return;
    }
    ASSERT_TRUE(target.contains("bytes_acknowledged") && target.contains("bytes_sent")) << first;
    EXPECT_EQ(bytes, target["bytes_acknowledged"].get<std::uint64_t>());
    EXPECT_GE(bytes, kHeldBytes);
    EXPECT_LT(bytes, target["bytes_sent"].get<std::uint64_t>());
    EXPECT_NE(outcome.err.find("interrupted after " + std::to_string(bytes) + " of "),
              std::string::npos)
        << outcome.err;
    const std::string sent = std::to_string(target["bytes_sent"].get<std::uint64_t>());
    EXPECT_NE(outcome.err.find("bytes acknowledged, " + sent + " sent"), std::string::npos)
        << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(HeldTargets, DeliveryCount, ::testing::ValuesIn(HeldTarget::kKinds),
                         [](const auto& info) { return HeldTarget::NameOf(info.param); });

}  // namespace
