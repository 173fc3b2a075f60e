// SPDX-License-Identifier: GPL-3.0-or-later
// brindlecast-send started with some of its standard streams closed, as `>&- 2>&-` leaves
// it: the connection to the device and the log must not take their numbers, so the device
// gets exactly the stream and the log holds nothing but its JSON line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "send/s_records.h"
#include "send/send_process.h"
#include "support/expected_stream.h"
#include "support/loopback_receiver.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace {

struct Closed {
    const char* name;
    std::vector<int> descriptors;
    bool logs;  // whether the run has a --log
};

// Runs the program with the descriptors closed and returns its exit status; -1 when it did
// not end within the bound.
int RunWithClosed(const std::vector<int>& closed, const std::vector<std::string>& arguments) {
    const testing_support::SendCommand command(arguments);
    return testing_support::RunInChild(
        [&] {
            for (const int descriptor : closed) ::close(descriptor);
            command.Exec();
            return 127;
        },
        std::chrono::seconds(30));
}

class ClosedStreams : public testing::TestWithParam<Closed> {};

TEST_P(ClosedStreams, NeitherTheDeviceNorTheLogGetsTheProgramsOwnText) {
    testing_support::TempDir dir;
    const std::string file = testing_support::SRecordFile(2000);
    const std::string source = dir.Write("main.hex", file);
    const std::string log = dir.File("run.jsonl");
    testing_support::LoopbackReceiver device;

    // -v and --json make the program talk on both streams as much as it can.
    std::vector<std::string> words = {"-v", "--json", "--port", std::to_string(device.Port())};
    if (GetParam().logs) words.insert(words.end(), {"--log", log});
    words.insert(words.end(), {source, "127.0.0.1"});
    EXPECT_EQ(RunWithClosed(GetParam().descriptors, words), 0);
    ASSERT_TRUE(device.WaitUntilClosed());
    EXPECT_TRUE(device.Received() == testing_support::FlashStream(file))
        << device.Received().size() << " bytes instead of "
        << testing_support::FlashStream(file).size();

    if (!GetParam().logs) return;
    std::istringstream lines(testing_support::ReadAll(log));
    int records = 0;
    for (std::string line; std::getline(lines, line); ++records)
        EXPECT_NO_THROW(nlohmann::json::parse(line)) << line.substr(0, 200);
    EXPECT_EQ(records, 1);
}

INSTANTIATE_TEST_SUITE_P(Descriptors, ClosedStreams,
                         testing::Values(Closed{"OutputAndError", {1, 2}, false},
                                         Closed{"OutputAndErrorWithALog", {1, 2}, true},
                                         Closed{"ErrorOnlyWithALog", {2}, true},
                                         Closed{"OutputOnly", {1}, false},
                                         Closed{"AllThree", {0, 1, 2}, false},
                                         Closed{"AllThreeWithALog", {0, 1, 2}, true}),
                         [](const testing::TestParamInfo<Closed>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
