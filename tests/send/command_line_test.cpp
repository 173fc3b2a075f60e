// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: what is a usage error (always status 2), what help and version print,
// and what a good command line comes to.
#include "send/command_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/modem_lines.h"
#include "send/target.h"

namespace {

using sender::Options;
using sender::ParseCommandLine;

// Stands in for main's argument list: the program name goes in front as argv[0], and the parser
// gets the count and the pointers. The pointers refer into words, so the loop must go by reference
// and words must not change after it; a copy of each string would leave them dangling. No null
// pointer follows the last word, so the count alone marks the end.
sender::ParsedCommandLine Parse(std::vector<std::string> words) {
    words.insert(words.begin(), "brindlecast-send");
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// One refused command line. The name becomes the end of the test's name, so it must be unique in
// the table and hold only letters, digits and underscores.
struct UsageCase {
    const char* name;
    std::vector<std::string> words;
    const char* says;  // a part of the message
};

class UsageError : public testing::TestWithParam<UsageCase> {};

// A usage error shows in all parts of the result at once: no options to run with, status 2, a
// message that names the cause and points to --help, and nothing on standard output, which a
// caller may be piping elsewhere.
TEST_P(UsageError, ExitsWithStatus2AndSaysWhy) {
    const sender::ParsedCommandLine parsed = Parse(GetParam().words);
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.exitCode, 2);
    // A substring search, so a message may be reworded around the fragment its row holds. The full
    // message is printed when the fragment is missing.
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
        UsageCase{"QuietAndVerbose", {"-q", "-v", "main.hex", "board"}, "contradict"},
        // The dialog would open "127.0.0.1:700" and "C:\fw\notes.tx".
        UsageCase{"HostAndPortWithoutScheme", {"main.hex", "127.0.0.1:7001"}, "tcp://HOST:PORT"},
        UsageCase{
            "PathWithoutClosingColon", {"main.hex", "C:\\fw\\notes.txt"}, "\"C:\\fw\\notes.txt:\""},
        UsageCase{"BareIPv6", {"main.hex", "fe80::1"}, "does not end with one"},
        UsageCase{"NetworkPortOutOfRange", {"main.hex", "tcp://board:70000"}, "1 to 65535"},
        UsageCase{"NetworkWithoutHost", {"main.hex", "tcp://:7001"}, "names no host"},
        UsageCase{"IPv6WithoutBrackets", {"main.hex", "tcp://fe80::1:7001"}, "brackets"},
        UsageCase{"IPv6Unclosed", {"main.hex", "tcp://[fe80::1:7001"}, "not closed"},
        UsageCase{"IPv6Address", {"main.hex", "tcp://[::1]:7001"}, "IPv4 devices only"},
        UsageCase{"NetworkWithPath", {"main.hex", "tcp://board/x"}, "no \"/\""},
        UsageCase{"PortsCountNetworkTargetsOnly",
                  {"--port", "1,2", "main.hex", "COM1:", "a", "tcp://b:3", "c", "d"},
                  "once per target that takes a port"},
        UsageCase{"LineControlOfANetworkTarget",
                  {"--dtr", "on", "main.hex", "tcp://b"},
                  "is a network host"},
        UsageCase{"LineStateUnknown", {"--rts", "high", "main.hex", "COM1:"}, "pulse:MS"},
        UsageCase{"PulseWithoutTime", {"--dtr", "pulse:", "main.hex", "COM1:"}, "milliseconds"},
        UsageCase{"SequenceStepUnknown",
                  {"--reset-sequence", "dtr=0,cts=1", "main.hex", "COM1:"},
                  "\"cts\" is no step"},
        UsageCase{"SequenceLineValue",
                  {"--reset-sequence", "rts=2", "main.hex", "COM1:"},
                  "1 (on) or 0 (off)"},
        UsageCase{"SequenceEmptyStep",
                  {"--reset-sequence", "dtr=0,,rts=1", "main.hex", "COM1:"},
                  "no step"},
        UsageCase{"SequenceAndLineOption",
                  {"--reset-sequence", "dtr=0", "--dtr", "on", "main.hex", "COM1:"},
                  "excludes"},
        UsageCase{
            "StallTimeoutZero", {"--stall-timeout", "0", "main.hex", "board"}, "--stall-timeout"},
        UsageCase{"RetriesNegative", {"--retries", "-1", "main.hex", "board"}, "--retries"}),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

// Help leaves the options empty just as a usage error does, but with status 0 and its text on
// standard output. A caller therefore has to look at the options, not at the status, to know
// whether there is anything to run.
TEST(CommandLine, HelpListsTheOptionsAndTheExitStatusesWithStatus0) {
    const sender::ParsedCommandLine parsed = Parse({"--help"});
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.exitCode, 0);
    // Only landmarks of the text are looked for, so the wording and layout of the help can change
    // freely; the part that is missing is printed.
    for (const char* part : {"--check-only", "--no-check", "--strict", "--json", "--log", "--port",
                             "--jobs", "--output", "--kind", "Exit status", "130", "refused"})
        EXPECT_NE(parsed.standardOutput.find(part), std::string::npos) << part;
}

TEST(CommandLine, VersionIsTheProjectsAndNamesTheLicenceWithStatus0) {
    for (const char* option : {"--version", "-V"}) {
        const sender::ParsedCommandLine parsed = Parse({option});
        EXPECT_EQ(parsed.exitCode, 0);
        // The whole text is compared, line ends included, so a new version number has to be
        // changed here too.
        EXPECT_EQ(parsed.standardOutput,
                  "brindlecast-send 1.0.0.2\n"
                  "Free software under GPL-3.0-or-later (the GNU General Public License, "
                  "version 3 or later); there is no warranty.\n")
            << option;
    }
}

// Each -q goes one step down from Normal and each -v one step up, whether the flags are bundled or
// apart. Two steps reach the end on either side, and a third -v stays at Detailed. Mixing the two
// directions is refused, which the QuietAndVerbose row covers.
TEST(CommandLine, VerbosityCountsItsFlags) {
    const struct {
        std::vector<std::string> flags;
        sender::Verbosity verbosity;
    } cases[] = {
        {{}, sender::Verbosity::Normal},
        {{"-q"}, sender::Verbosity::Quiet},
        {{"-qq"}, sender::Verbosity::Silent},
        {{"-q", "--quiet"}, sender::Verbosity::Silent},
        {{"-v"}, sender::Verbosity::Verbose},
        {{"-vv"}, sender::Verbosity::Detailed},
        {{"-v", "-v", "-v"}, sender::Verbosity::Detailed},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words = c.flags;
        words.insert(words.end(), {"main.hex", "board"});
        // This must stop the test when parsing fails, because the next line dereferences the
        // options. For the row without flags the word printed is main.hex.
        ASSERT_TRUE(Parse(words).options) << words.front();
        EXPECT_EQ(Parse(words).options->verbosity, c.verbosity) << words.front();
    }
}

TEST(CommandLine, BoundsAndRetriesAreTakenAndDefaultAsBefore) {
    // The options are taken by value because the parse result is a temporary that is gone after
    // this statement. The words must form a valid command line, since an empty optional would be
    // dereferenced here.
    const Options defaults = *Parse({"main.hex", "board"}).options;
    EXPECT_EQ(defaults.limits.connectTimeout, std::chrono::seconds(30));
    EXPECT_EQ(defaults.limits.sendStallTimeout, std::chrono::seconds(60));
    EXPECT_EQ(defaults.limits.closeLinger, std::chrono::seconds(2));
    EXPECT_EQ(defaults.retries, 0u);
    const Options set =
        *Parse({"--connect-timeout", "1.5", "--stall-timeout", "0.25", "--close-timeout", "0",
                "--retries", "3", "--retry-delay", "20", "-b", "9600", "main.hex", "COM1:"})
             .options;
    EXPECT_EQ(set.limits.connectTimeout, std::chrono::milliseconds(1500));
    EXPECT_EQ(set.limits.sendStallTimeout, std::chrono::milliseconds(250));
    // Zero is a valid close timeout, unlike a stall timeout of zero, which is a usage error.
    EXPECT_EQ(set.limits.closeLinger, std::chrono::milliseconds(0));
    EXPECT_EQ(set.retries, 3u);
    EXPECT_EQ(set.retryDelay, std::chrono::milliseconds(20));
    EXPECT_EQ(set.serial.baud, 9600u);
}

// --dtr comes before --rts; a sequence is played as written.
TEST(CommandLine, LineControlBecomesOneOrderedSequence) {
    // A pulse turns into three steps: pulse:20 on DTR gives dtr=1, wait=20, dtr=0. The second row
    // has --rts first on the command line and still gets its rts=0 last. In a written sequence on
    // and off mean the same as 1 and 0, and the result is spelled with digits.
    const struct {
        std::vector<std::string> options;
        const char* sequence;
    } cases[] = {
        {{"--dtr", "on"}, "dtr=1"},
        {{"--rts", "off", "--dtr", "pulse:20"}, "dtr=1,wait=20,dtr=0,rts=0"},
        {{"--reset-sequence", "dtr=0,rts=1,wait=100,rts=0,wait=50"},
         "dtr=0,rts=1,wait=100,rts=0,wait=50"},
        {{"--reset-sequence", "rts=on,dtr=off"}, "rts=1,dtr=0"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words = c.options;
        // The target has to be a serial device, as line control for a network host is a usage
        // error.
        words.insert(words.end(), {"main.hex", "COM1:"});
        const sender::ParsedCommandLine parsed = Parse(words);
        ASSERT_TRUE(parsed.options) << parsed.standardError;
        EXPECT_EQ(platform::ModemSequenceText(parsed.options->serial.modem), c.sequence);
    }
}

// The --port list is handed out in order to the network targets that name no port of their own.
// Here a takes 7001, b keeps its 9000 without using up an entry, and c takes 7002; the serial, USB
// and path targets are passed over. That is why two ports are enough for six targets.
TEST(CommandLine, NetworkTargetsMayNameTheirPortAndLocalOnesTakeNone) {
    const Options options = *Parse({"--port", "7001,7002", "main.hex", "COM1:", "a", "tcp://b:9000",
                                    "usb:0403:6001", "tcp://c", "/tmp/x:"})
                                 .options;
    const std::vector<sender::Target> targets = sender::TargetsFrom(options);
    // The indexing below relies on this count, so a wrong one has to end the test.
    ASSERT_EQ(targets.size(), 6u);
    EXPECT_EQ(targets[1].destination.text, "a");
    EXPECT_EQ(targets[1].port, 7001);
    EXPECT_EQ(targets[2].destination.text, "b");
    EXPECT_EQ(targets[2].port, 9000);
    EXPECT_EQ(targets[4].destination.text, "c");
    EXPECT_EQ(targets[4].port, 7002);
    // The closing colon only marks the word as a local device and is not part of the path.
    EXPECT_EQ(targets[5].destination.text, "/tmp/x");
    EXPECT_TRUE(targets[3].usb);
}

TEST(CommandLine, TargetsOnOneHostAreNamedWithTheirPorts) {
    const Options options =
        *Parse({"--port", "7001,7002,7003", "main.hex", "127.0.0.1", "127.0.0.1", "board"}).options;
    const std::vector<sender::Target> targets = sender::TargetsFrom(options);
    EXPECT_EQ(targets[0].DisplayName(), "127.0.0.1:7001");
    EXPECT_EQ(targets[1].DisplayName(), "127.0.0.1:7002");
    EXPECT_EQ(targets[2].DisplayName(), "board");
}

TEST(CommandLine, TargetsKeepTheDialogsSyntaxAnEmptyOneIncluded) {
    const sender::ParsedCommandLine parsed = Parse({"main.hex", "", "COM1:", "board7"});
    ASSERT_TRUE(parsed.options);
    // An empty word keeps its place, so the targets after it keep their indexes. The parentheses
    // around the vector stop the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(parsed.options->targets, (std::vector<std::string>{"", "COM1:", "board7"}));
    EXPECT_EQ(parsed.options->kind, engine::FileKind::Flash);
    // With no --port on the command line the default port applies.
    EXPECT_EQ(parsed.options->PortFor(2), 666);
}

// The extension is matched without regard to case, and --kind wins over it. With --kind a name
// that has no extension is accepted too, which is otherwise a usage error.
TEST(CommandLine, KindFollowsTheNameUnlessGiven) {
    EXPECT_EQ(Parse({"logic.TTF", "board"}).options->kind, engine::FileKind::Altera);
    EXPECT_EQ(Parse({"--kind", "altera", "logic.hex", "board"}).options->kind,
              engine::FileKind::Altera);
    EXPECT_EQ(Parse({"--kind", "flash", "firmware", "board"}).options->kind,
              engine::FileKind::Flash);
}

// A single port is shared by all the targets. Several go one to each target, whether they come as
// one list with commas or from repeated options.
TEST(CommandLine, OnePortServesEveryTargetAndOnePerTargetGoesInOrder) {
    const Options all = *Parse({"--port", "7000", "main.hex", "a", "b"}).options;
    EXPECT_EQ(all.PortFor(0), 7000);
    EXPECT_EQ(all.PortFor(1), 7000);
    const Options each = *Parse({"--port", "7000,7001", "main.hex", "a", "b"}).options;
    EXPECT_EQ(each.PortFor(1), 7001);
    // Options may stand between and after the targets; the ports are paired by their own order, so
    // a gets 1 and b gets 2.
    const Options repeated = *Parse({"main.hex", "a", "--port", "1", "b", "--port", "2"}).options;
    EXPECT_EQ(repeated.PortFor(0), 1);
    EXPECT_EQ(repeated.PortFor(1), 2);
}

// Neither way of running has a destination, so FILE alone is a complete command line here. The
// dash is kept as written in the output option, and --json goes with --check-only though not with
// a stream on standard output.
TEST(CommandLine, OutputAndCheckOnlyNeedNoTarget) {
    const Options output = *Parse({"-o", "-", "main.hex"}).options;
    EXPECT_EQ(output.output, std::string("-"));
    EXPECT_TRUE(Parse({"--check-only", "--json", "main.hex"}).options->checkOnly);
}

}  // namespace
