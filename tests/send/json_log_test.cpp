// SPDX-License-Identifier: GPL-3.0-or-later
// --json and --log read back with the JSON library: every field a script relies on, the
// SHA-256 as sha256sum computes it, and a log that grows by one line per target and run,
// also for a run the check refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "send/check/peer_tool.h"
#include "send/s_records.h"
#include "send/send_process.h"
#include "send/source_stream.h"
#include "support/loopback_receiver.h"
#include "support/refusing_port.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;
using testing_support::ReadAll;

// Parses one JSON value per line. json::parse throws on a blank or malformed line, which fails the
// calling test, so this also checks that nothing but JSON is in the text. A final line break adds
// no element.
std::vector<json> JsonLines(const std::string& text) {
    std::vector<json> objects;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) objects.push_back(json::parse(line));
    return objects;
}

// GoogleTest builds a new fixture for each test, so no log or device content carries over. Members
// are initialised in the order declared: dir_ and content_ must stay above the files written from
// them, and refusing_ above port_.
class JsonAndLog : public testing::Test {
  protected:
    // The first 64 characters of the tool's output are the digest in hex; the file name follows.
    // EXPECT is used because ASSERT cannot return from a function that gives a value.
    static std::string Sha256Of(const std::string& path) {
        const auto run = testing_support::RunTool({"sha256sum", path});
        EXPECT_EQ(run.exitStatus, 0);
        return run.output.substr(0, 64);
    }

    testing_support::TempDir dir_;
    // The tests expect 42 lines from a file made with 40 here, so a change to this number moves
    // those counts too.
    const std::string content_ = testing_support::SRecordFile(40);
    const std::string source_ = dir_.Write("main.hex", content_);
    // An empty regular file stands in for a device. The tests add a colon to its path to name it
    // as a target, and can then read back what was written.
    const std::string device_ = dir_.Write("device.bin", "");
    const std::string log_ = dir_.File("flash.jsonl");
    testing_support::RefusingPort refusing_;
    const std::string port_ = std::to_string(refusing_.Port());
};

TEST_F(JsonAndLog, JsonHasAnObjectPerTargetThenTheSummary) {
    // One target works and the other is refused: a single failure is enough for exit status 1.
    const auto outcome =
        testing_support::RunSend({"--json", "--port", port_, source_, device_ + ":", "127.0.0.1"});
    EXPECT_EQ(outcome.status, 1);
    const std::vector<json> objects = JsonLines(outcome.out);
    // Ends the test on a wrong count, since the indexes below would otherwise run past the vector.
    ASSERT_EQ(objects.size(), 3u) << outcome.out;
    const json& summary = objects[2];
    // The two targets may be reported in either order; only the summary has a fixed place, the
    // last. If the refused host comes first, good is objects[1] and bad is objects[0].
    const json& good = objects[0]["target"] == device_ + ":" ? objects[0] : objects[1];
    const json& bad = objects[0]["target"] == device_ + ":" ? objects[1] : objects[0];

    const std::size_t streamBytes = testing_support::StreamFor(content_, true).size();
    EXPECT_EQ(good["type"], "target");
    // Compares the whole object, so an additional field fails as well as a wrong one; the order of
    // the keys does not matter.
    EXPECT_EQ(good["resolved"], json({{"type", "device"}, {"path", device_}}));
    EXPECT_EQ(good["kind"], "flash");
    EXPECT_EQ(good["bytes"], streamBytes);
    EXPECT_EQ(good["lines"], 42);
    EXPECT_GE(good["seconds"].get<double>(), 0.0);
    EXPECT_EQ(good["result"], "ok");
    EXPECT_TRUE(good["error"].is_null());
    EXPECT_EQ(good["status"], 0);

    EXPECT_EQ(bad["target"], "127.0.0.1");
    EXPECT_EQ(bad["resolved"],
              json({{"type", "host"}, {"host", "127.0.0.1"}, {"port", refusing_.Port()}}));
    EXPECT_EQ(bad["bytes"], 0);
    // A network target has both counts even when no connection was made; a device target has
    // neither, as the next test checks.
    EXPECT_EQ(bad["bytes_acknowledged"], 0);
    EXPECT_EQ(bad["bytes_sent"], 0);
    EXPECT_EQ(bad["result"], "error");
    EXPECT_NE(bad["error"].get<std::string>().find("refused"), std::string::npos);
    EXPECT_EQ(bad["status"], 1);

    EXPECT_EQ(summary["type"], "summary");
    EXPECT_EQ(summary["source"], source_);
    // size counts the source file's bytes, while stream_bytes counts what StreamFor makes of them,
    // so the two are checked against different values.
    EXPECT_EQ(summary["size"], content_.size());
    EXPECT_EQ(summary["sha256"], Sha256Of(source_));
    EXPECT_EQ(summary["stream_bytes"], streamBytes);
    EXPECT_EQ(summary["targets"], 2);
    EXPECT_EQ(summary["succeeded"], 1);
    EXPECT_EQ(summary["failed"], 1);
    EXPECT_EQ(summary["status"], 1);
    // Shows that status 1 comes from the failed target and not from the check, whose refusal gives
    // status 3.
    EXPECT_EQ(summary["check"]["refused"], false);
}

TEST_F(JsonAndLog, ANetworkTargetsRecordsGiveWhatTheDeviceAcknowledgedAndWhatWasSent) {
    testing_support::LoopbackReceiver device;
    // One run writes both outputs, so the printed and the logged records describe the same
    // transfers.
    const auto outcome =
        testing_support::RunSend({"--json", "--log", log_, "--port", std::to_string(device.Port()),
                                  source_, device_ + ":", "127.0.0.1"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<json> objects = JsonLines(outcome.out);
    const std::vector<json> logged = JsonLines(ReadAll(log_));
    ASSERT_EQ(objects.size(), 3u) << outcome.out;
    // The log has no summary: two targets give two lines here, against three objects on standard
    // output.
    ASSERT_EQ(logged.size(), 2u);
    const std::size_t streamBytes = testing_support::StreamFor(content_, true).size();
    // The summary, objects[2], is left out because the fields checked here belong to targets. Each
    // record is picked by its target name, not its position.
    for (const json& record : {objects[0], objects[1], logged[0], logged[1]}) {
        EXPECT_EQ(record["bytes"], streamBytes) << record;
        if (record["target"] == device_ + ":") {
            // The expression is false only if both fields are absent.
            EXPECT_FALSE(record.contains("bytes_acknowledged") || record.contains("bytes_sent"))
                << record;
        } else {
            EXPECT_EQ(record["bytes_acknowledged"], streamBytes) << record;
            EXPECT_EQ(record["bytes_sent"], streamBytes) << record;
        }
    }
}

TEST_F(JsonAndLog, CheckOnlyGivesTheSummaryWithTheCheck) {
    const auto outcome = testing_support::RunSend({"--json", "--check-only", source_});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<json> objects = JsonLines(outcome.out);
    // With no target there is no target object, so the summary is alone and comes first.
    ASSERT_EQ(objects.size(), 1u) << outcome.out;
    EXPECT_EQ(objects[0]["targets"], 0);
    EXPECT_EQ(objects[0]["check"]["errors"], 0);
    EXPECT_EQ(objects[0]["check"]["lines"], 42);
}

TEST_F(JsonAndLog, TheLogGetsALinePerTargetAndRun) {
    // This run adds two lines and the refused one below adds one, which makes the three expected.
    const auto sent = testing_support::RunSend(
        {"--log", log_, "--port", port_, source_, device_ + ":", "127.0.0.1"});
    EXPECT_EQ(sent.status, 1) << sent.err;
    std::string flawed = content_;
    // Damages the first S1 record that follows a line break. From the match, offsets 0 to 3 are
    // CR, LF, S and 1, so offset 5 is the second digit of the record's byte count. Flipping its
    // lowest bit turns a 3 into a 2, for example, and the count no longer fits the record.
    flawed[flawed.find("\r\nS1") + 5] ^= 1;
    // Goes into a file of its own, so source_ keeps the content that its SHA-256 is compared with
    // below.
    const std::string refusedSource = dir_.Write("flawed.hex", flawed);
    const auto refused = testing_support::RunSend({"--log", log_, refusedSource, device_ + ":"});
    EXPECT_EQ(refused.status, 3) << refused.err;

    const std::vector<json> lines = JsonLines(ReadAll(log_));
    ASSERT_EQ(lines.size(), 3u);
    // regex_match needs the whole string to fit, so exactly three digits of milliseconds and the Z
    // are required.
    const std::regex utc(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    for (const json& line : lines) {
        EXPECT_TRUE(std::regex_match(line["time"].get<std::string>(), utc)) << line["time"];
        EXPECT_EQ(line["kind"], "flash");
        EXPECT_TRUE(std::filesystem::path(line["source"].get<std::string>()).is_absolute());
        EXPECT_GE(line["seconds"].get<double>(), 0.0);
    }
    // Order is open only within a run. The first run had ended before the second began, so
    // lines[2] is certain to be the refused one.
    const json& good = lines[0]["result"] == "ok" ? lines[0] : lines[1];
    const json& bad = lines[0]["result"] == "ok" ? lines[1] : lines[0];
    EXPECT_EQ(good["source"], source_);
    EXPECT_EQ(good["sha256"], Sha256Of(source_));
    EXPECT_EQ(good["size"], content_.size());
    EXPECT_EQ(good["target"], device_ + ":");
    EXPECT_EQ(good["bytes"], testing_support::StreamFor(content_, true).size());
    EXPECT_TRUE(good["error"].is_null());
    EXPECT_EQ(bad["target"], "127.0.0.1");
    EXPECT_EQ(bad["result"], "error");
    EXPECT_NE(bad["error"].get<std::string>().find("refused"), std::string::npos);

    const json& unsent = lines[2];
    EXPECT_EQ(unsent["sha256"], Sha256Of(refusedSource));
    EXPECT_EQ(unsent["bytes"], 0);
    EXPECT_EQ(unsent["result"], "error");
    EXPECT_EQ(unsent["status"], 3);
    // The device still holds exactly the first run's stream: the refused run neither added to it
    // nor emptied it.
    EXPECT_EQ(ReadAll(device_), testing_support::StreamFor(content_, true));
}

}  // namespace

namespace {

// Gives two lower-case digits per byte, the form Python's bytes.hex() prints, so the two can be
// compared as text.
std::string HexOf(const std::string& bytes) {
    std::string hex;
    char digits[3];
    for (const char byte : bytes) {
        // Without the cast, a signed char such as 0xE9 would become a negative int and print as
        // ffffffe9, cut to ff by the buffer.
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(byte));
        hex += digits;
    }
    return hex;
}

// A file name need not be UTF-8. Python's JSON reader is the judge: it reads the \udcXX
// escapes back into the bytes they stand for, as os.fsencode gives them.
TEST(JsonNames, NamesThatAreNotUtf8ComeBackByteForByteFromJsonAndLog) {
    testing_support::TempDir dir;
    // The byte E9 would begin a three-byte UTF-8 character, but the dot after it cannot continue
    // one, so the name is not valid UTF-8.
    const std::string source = dir.Write("fw\xE9.hex", testing_support::SRecordFile(4));
    // A byte that starts no character, the character the escapes are made with, a backslash.
    const std::string device = dir.Write("dev\xFF\xF4\x8F\xBF\xBF\\x.bin", "");
    const std::string log = dir.File("flash.jsonl");
    const auto outcome = testing_support::RunSend({"--json", "--log", log, source, device + ":"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // Saved to a file so that the same script can read the printed objects and the log.
    const std::string printed = dir.Write("printed.jsonl", outcome.out);
    for (const std::string& lines : {printed, log}) {
        const auto read = testing_support::RunTool(
            {"python3", "-c",
             "import json, os, sys\n"
             "for line in open(sys.argv[1], encoding='utf-8'):\n"
             "    record = json.loads(line)\n"
             "    for field in ('source', 'target'):\n"
             "        if field in record: print(os.fsencode(record[field]).hex())\n",
             lines});
        ASSERT_EQ(read.exitStatus, 0) << read.output;
        EXPECT_NE(read.output.find(HexOf(device + ":")), std::string::npos)
            << lines << ": " << read.output;
        EXPECT_NE(read.output.find(HexOf(source)), std::string::npos)
            << lines << ": " << read.output;
    }
}

}  // namespace
