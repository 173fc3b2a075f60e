// The command line: what is a usage error (always status 2), what help and version print,
// and what a good command line comes to.
#include "send/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sender::Options;
using sender::ParseCommandLine;

sender::ParsedCommandLine Parse(std::vector<std::string> words) {
    words.insert(words.begin(), "brindlecast-send");
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

struct UsageCase {
    const char* name;
    std::vector<std::string> words;
    const char* says;  // a part of the message
};

class UsageError : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageError, ExitsWithStatus2AndSaysWhy) {
    const sender::ParsedCommandLine parsed = Parse(GetParam().words);
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.exitCode, 2);
    EXPECT_NE(parsed.standardError.find(GetParam().says), std::string::npos)
        << parsed.standardError;
    EXPECT_NE(parsed.standardError.find("--help"), std::string::npos);
    EXPECT_TRUE(parsed.standardOutput.empty());
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, UsageError,
    testing::Values(
        UsageCase{"NoFile", {}, "FILE"}, UsageCase{"NoTarget", {"main.hex"}, "no TARGET"},
        UsageCase{"UnknownOption", {"--fast", "main.hex", "board"}, "--fast"},
        UsageCase{"NameWithoutExtension", {"firmware", "board"}, "--kind"},
        UsageCase{"UnknownKind", {"--kind", "intel", "main.hex", "board"}, "--kind"},
        UsageCase{"CheckOnlyWithTarget", {"--check-only", "main.hex", "board"}, "no TARGET"},
        UsageCase{"CheckOnlyWithoutCheck", {"--check-only", "--no-check", "main.hex"}, "excludes"},
        UsageCase{
            "StrictWithoutCheck", {"--strict", "--no-check", "main.hex", "board"}, "excludes"},
        UsageCase{"OutputWithTarget", {"-o", "out.bin", "main.hex", "board"}, "no TARGET"},
        UsageCase{"JsonAndStreamOnStandardOutput", {"--json", "-o", "-", "main.hex"}, "--json"},
        UsageCase{"PortZero", {"--port", "0", "main.hex", "board"}, "--port"},
        UsageCase{"PortNotANumber", {"--port", "http", "main.hex", "board"}, "--port"},
        UsageCase{"PortsNotOnePerTarget",
                  {"--port", "700", "--port", "701", "main.hex", "a", "b", "c"},
                  "once per target"},
        UsageCase{"NoJobs", {"-j", "0", "main.hex", "board"}, "--jobs"},
        UsageCase{"QuietAndVerbose", {"-q", "-v", "main.hex", "board"}, "contradict"}),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

TEST(CommandLine, HelpListsTheOptionsAndTheExitStatusesWithStatus0) {
    const sender::ParsedCommandLine parsed = Parse({"--help"});
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.exitCode, 0);
    for (const char* part : {"--check-only", "--no-check", "--strict", "--json", "--log", "--port",
                             "--jobs", "--output", "--kind", "Exit status", "130", "refused"})
        EXPECT_NE(parsed.standardOutput.find(part), std::string::npos) << part;
}

TEST(CommandLine, VersionIsTheProjectsAndNamesTheLicenceWithStatus0) {
    const sender::ParsedCommandLine parsed = Parse({"--version"});
    EXPECT_EQ(parsed.exitCode, 0);
    EXPECT_EQ(parsed.standardOutput,
              "brindlecast-send 1.0.0.2\n"
              "Free software under GPL-3.0-or-later (the GNU General Public License, version 3 "
              "or later); there is no warranty.\n");
}

TEST(CommandLine, TargetsKeepTheDialogsSyntaxAnEmptyOneIncluded) {
    const sender::ParsedCommandLine parsed = Parse({"main.hex", "", "COM1:", "board7"});
    ASSERT_TRUE(parsed.options);
    EXPECT_EQ(parsed.options->targets, (std::vector<std::string>{"", "COM1:", "board7"}));
    EXPECT_EQ(parsed.options->kind, engine::FileKind::Flash);
    EXPECT_EQ(parsed.options->PortFor(2), 666);
}

TEST(CommandLine, KindFollowsTheNameUnlessGiven) {
    EXPECT_EQ(Parse({"logic.TTF", "board"}).options->kind, engine::FileKind::Altera);
    EXPECT_EQ(Parse({"--kind", "altera", "logic.hex", "board"}).options->kind,
              engine::FileKind::Altera);
    EXPECT_EQ(Parse({"--kind", "flash", "firmware", "board"}).options->kind,
              engine::FileKind::Flash);
}

TEST(CommandLine, OnePortServesEveryTargetAndOnePerTargetGoesInOrder) {
    const Options all = *Parse({"--port", "7000", "main.hex", "a", "b"}).options;
    EXPECT_EQ(all.PortFor(0), 7000);
    EXPECT_EQ(all.PortFor(1), 7000);
    const Options each = *Parse({"--port", "7000,7001", "main.hex", "a", "b"}).options;
    EXPECT_EQ(each.PortFor(1), 7001);
    const Options repeated = *Parse({"main.hex", "a", "--port", "1", "b", "--port", "2"}).options;
    EXPECT_EQ(repeated.PortFor(0), 1);
    EXPECT_EQ(repeated.PortFor(1), 2);
}

TEST(CommandLine, OutputAndCheckOnlyNeedNoTarget) {
    const Options output = *Parse({"-o", "-", "main.hex"}).options;
    EXPECT_EQ(output.output, std::string("-"));
    EXPECT_TRUE(Parse({"--check-only", "--json", "main.hex"}).options->checkOnly);
}

}  // namespace
