// SPDX-License-Identifier: GPL-3.0-or-later
// Several network targets at once, each on its own connection: every listener that accepts
// gets the stream byte for byte, and one that refuses fails alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "send/s_records.h"
#include "send/send_process.h"
#include "send/source_stream.h"
#include "support/loopback_receiver.h"
#include "support/refusing_port.h"
#include "support/temp_dir.h"

namespace {

using testing_support::LoopbackReceiver;

// Runs the sender once per parameter against four loopback targets, three with a listener and one
// whose port refuses. The parameter holds the options put ahead of the port list, the source file
// and the hosts. After the child has ended, its exit status and error text are checked along with
// the bytes each listener holds.
class ParallelSend : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(ParallelSend, EveryListenerGetsTheWholeStreamAndTheRefusingOneFailsAlone) {
    testing_support::TempDir dir;
    const std::string content = testing_support::SRecordFile(20'000);  // about 900 KB
    const std::string source = dir.Write("main.hex", content);
    // Held by pointer, so that growing the vector never moves a receiver.
    std::vector<std::unique_ptr<LoopbackReceiver>> receivers;
    std::string ports;
    for (int i = 0; i < 3; ++i) {
        receivers.push_back(std::make_unique<LoopbackReceiver>());
        // Each port brings its own comma, and the refusing port added last closes the list: four
        // ports for the four hosts, paired by position.
        ports += std::to_string(receivers.back()->Port()) + ",";
    }
    testing_support::RefusingPort refusing;
    ports += std::to_string(refusing.Port());

    std::vector<std::string> arguments = GetParam();
    for (const char* word : {"--port", ports.c_str(), source.c_str(), "127.0.0.1", "127.0.0.1",
                             "127.0.0.1", "127.0.0.1"})
        arguments.push_back(word);
    const auto outcome = testing_support::RunSend(arguments);

    // One failed target is enough for status 1, though three are done; a run past RunSend's 30
    // seconds would give -1.
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    const std::string expected = testing_support::StreamFor(content, true);
    for (const auto& receiver : receivers) {
        // Waited for before Received is read, since a comparison made earlier could see only part
        // of the stream.
        ASSERT_TRUE(receiver->WaitUntilClosed());
        // Compared inside EXPECT_TRUE so that a mismatch prints two sizes, not two streams of
        // about 900 KB.
        EXPECT_TRUE(receiver->Received() == expected)
            << receiver->Received().size() << " of " << expected.size() << " bytes";
    }
    EXPECT_NE(
        outcome.err.find("127.0.0.1 port " + std::to_string(refusing.Port()) + " was refused"),
        std::string::npos)
        << outcome.err;
    EXPECT_NE(outcome.err.find("4 targets: 3 done, 1 failed"), std::string::npos) << outcome.err;
}

// With two jobs for four targets, some targets have to wait until an earlier one ends.
INSTANTIATE_TEST_SUITE_P(Jobs, ParallelSend,
                         testing::Values(std::vector<std::string>{},
                                         std::vector<std::string>{"--jobs", "2"}),
                         [](const testing::TestParamInfo<std::vector<std::string>>& info) {
                             return info.param.empty() ? std::string("AllAtOnce")
                                                       : std::string("TwoAtATime");
                         });

}  // namespace
