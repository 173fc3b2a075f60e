// SPDX-License-Identifier: GPL-3.0-or-later
// Several processes appending to one --log at the same time, with lines longer than a pipe's
// atomic write: every line arrives whole, none is torn or mixed with another. A line that a
// full disk cut short never spoils the next run's.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "send/s_records.h"
#include "send/send_process.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace {

TEST(LogAppend, LinesFromProcessesRunningAtOnceNeverInterleave) {
    constexpr int kProcesses = 8;
    testing_support::TempDir dir;
    const std::string source = dir.Write("main.hex", testing_support::SRecordFile(200));
    const std::string log = dir.File("shared.jsonl");
    // A name this long makes each failing target's line several kilobytes long.
    const std::string missing = dir.File(std::string(200, 'm')) + "/" + std::string(3000, 'x');

    std::vector<std::unique_ptr<testing_support::SendProcess>> running;
    std::map<std::string, int> expected;
    for (int i = 0; i < kProcesses; ++i) {
        const std::string device = dir.Write("device" + std::to_string(i) + ".bin", "");
        // Two missing targets of one process; a target given twice is a usage error.
        const std::string gone = missing + std::to_string(i) + "a:";
        const std::string goneToo = missing + std::to_string(i) + "b:";
        running.push_back(std::make_unique<testing_support::SendProcess>(
            std::vector<std::string>{"-q", "--log", log, source, device + ":", gone, goneToo}));
        expected[device + ":"] += 1;
        expected[gone] += 1;
        expected[goneToo] += 1;
    }
    for (auto& process : running) EXPECT_EQ(process->Wait().status, 1);

    std::istringstream lines(testing_support::ReadAll(log));
    std::map<std::string, int> logged;
    for (std::string line; std::getline(lines, line);) {
        nlohmann::json object;
        ASSERT_NO_THROW(object = nlohmann::json::parse(line)) << line.substr(0, 200);
        logged[object["target"].get<std::string>()] += 1;
    }
    EXPECT_EQ(logged, expected);
}

TEST(LogAppend, ARecordCutShortByAFullDiskLeavesTheNextOneWholeOnALineOfItsOwn) {
    testing_support::TempDir dir;
    const std::string source = dir.Write("main.hex", testing_support::SRecordFile(20));
    const std::string device = dir.Write("device.bin", "") + ":";
    const std::string log = dir.File("run.jsonl");
    {
        // The child inherits the limit: its record stops 40 bytes in, as on a full disk.
        const testing_support::FileSizeLimit full(40);
        testing_support::SendProcess cut({"-q", "--log", log, source, device});
        EXPECT_EQ(cut.Wait().status, 1);
    }
    ASSERT_EQ(testing_support::ReadAll(log).size(), 40u);
    EXPECT_EQ(testing_support::SendProcess({"-q", "--log", log, source, device}).Wait().status, 0);

    std::istringstream lines(testing_support::ReadAll(log));
    std::string fragment;
    std::string next;
    ASSERT_TRUE(std::getline(lines, fragment) && std::getline(lines, next));
    EXPECT_EQ(fragment.size(), 40u);
    nlohmann::json record;
    ASSERT_NO_THROW(record = nlohmann::json::parse(next)) << next;
    EXPECT_EQ(record["result"], "ok");
}

}  // namespace
