// SPDX-License-Identifier: GPL-3.0-or-later
// Real S-records: objcopy turns a program built with the system's compiler into S1, S2 and
// S3 files, and the check's summary must give the same address range, byte count, start
// address and header as srec_info gives for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "check_fixtures.h"
#include "peer_tool.h"
#include "send/check/report_text.h"
#include "support/temp_dir.h"

namespace {

using testing_support::RunTool;

// What srec_info prints about a file.
struct SrecInfo {
    // Stays empty when the output has no header line, which differs from a header with no text.
    std::optional<std::string> header;
    std::optional<std::uint64_t> start;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;  // first and last address
};

// Goes through the output line by line. The data ranges can run over several lines, so the parser
// has to remember whether it is still inside that list.
SrecInfo ParseSrecInfo(const std::string& output) {
    SrecInfo info;
    std::istringstream lines(output);
    std::string line;
    // True from the "Data:" line on, for as long as indented lines follow.
    bool inData = false;
    while (std::getline(lines, line)) {
        unsigned long long first = 0;
        unsigned long long last = 0;
        // The prefix with its opening quote is 9 characters long and the closing quote takes one
        // more, hence the minimum of 10. A line of 13 characters, Header: "abc", gives 13 - 10 = 3
        // characters from position 9.
        if (line.rfind("Header: \"", 0) == 0 && line.size() >= 10) {
            info.header = line.substr(9, line.size() - 10);
        } else if (std::sscanf(line.c_str(), "Execution Start Address: %llx", &first) == 1) {
            info.start = first;
        } else if (line.rfind("Data:", 0) == 0 || (inData && line.rfind(" ", 0) == 0)) {
            inData = true;
            // The first line of the list has its range after the colon; the lines that follow have
            // no label and are scanned whole. The space at the start of the format skips any
            // amount of white space.
            const std::size_t colon = line.find(':');
            const std::string range = colon == std::string::npos ? line : line.substr(colon + 1);
            if (std::sscanf(range.c_str(), " %llx - %llx", &first, &last) == 2)
                info.ranges.emplace_back(first, last);
        } else {
            // Ends the list, so that an indented line further down is not taken for another range.
            inData = false;
        }
    }
    return info;
}

// One run of objcopy: the options added to the command and the digit of the data record type they
// must produce, 1 to 3.
struct ObjcopyCase {
    const char* name;
    std::vector<std::string> options;
    unsigned dataType;
};

// Failures name the row rather than dump its bytes.
void PrintTo(const ObjcopyCase& row, std::ostream* out) { *out << row.name; }

class ObjcopySummaryTest : public ::testing::TestWithParam<ObjcopyCase> {};

// Two independent readings of the same file are compared, so no address or size of the compiled
// program has to be written into the test.
TEST_P(ObjcopySummaryTest, SummaryAgreesWithSrecInfo) {
    const ObjcopyCase& row = GetParam();
    const testing_support::TempDir dir;
    const std::string srec = dir.File("tiny.srec");
    std::vector<std::string> command = {OBJCOPY, "-O", "srec"};
    command.insert(command.end(), row.options.begin(), row.options.end());
    command.insert(command.end(), {TINY_PROGRAM, srec});
    const testing_support::ToolRun made = RunTool(command);
    ASSERT_EQ(made.exitStatus, 0) << made.output;

    const check::CheckReport report =
        testing_support::CheckFile(srec, "tiny.srec", engine::FileKind::Flash);
    EXPECT_FALSE(report.Refused());
    EXPECT_TRUE(report.findings.empty()) << ::testing::PrintToString(check::FindingLines(report));
    const check::SRecordSummary& records = report.records;
    // Checks both directions: the expected type must occur and the other two must not, or the row
    // would not test the address width it is named for.
    for (unsigned type = 1; type <= 3; ++type)
        EXPECT_EQ(records.recordsByType[type] > 0, type == row.dataType) << "S" << type;
    // The termination type follows from the data type, the two adding up to 10: S1 ends with S9,
    // S2 with S8 and S3 with S7.
    EXPECT_EQ(records.recordsByType[10 - row.dataType], 1u);
    EXPECT_EQ(records.recordsByType[0], 1u);

    const testing_support::ToolRun judged = RunTool({"srec_info", srec});
    ASSERT_EQ(judged.exitStatus, 0) << judged.output;
    const SrecInfo info = ParseSrecInfo(judged.output);
    // At least one range is needed for the front() calls below. With two, a gap can lie between
    // them, and then the byte count cannot be had by subtracting the lowest address from the
    // highest.
    ASSERT_GE(info.ranges.size(), 2u) << judged.output;  // code and data apart
    std::uint64_t lowest = info.ranges.front().first;
    std::uint64_t highest = info.ranges.front().second;
    std::uint64_t bytes = 0;
    for (const auto& [first, last] : info.ranges) {
        lowest = std::min(lowest, first);
        highest = std::max(highest, last);
        // Both ends belong to the range, so 0x100 to 0x102 is 3 bytes.
        bytes += last - first + 1;
    }
    EXPECT_EQ(records.lowestAddress, lowest);
    EXPECT_EQ(records.highestAddress, highest);
    EXPECT_EQ(records.dataBytes, bytes);
    // Without this, two empty optionals would compare equal on the next line and a start address
    // missing on both sides would pass.
    ASSERT_TRUE(info.start.has_value()) << judged.output;
    EXPECT_EQ(records.startAddress, info.start);
    EXPECT_EQ(records.header, info.header);
}

// An S1 record holds a 16-bit address, so its row moves the program down by 0x400000. The S2 row
// needs no option, as objcopy takes the shortest type that fits the addresses; S3 therefore has to
// be forced. The last row repeats S3 with another record length.
INSTANTIATE_TEST_SUITE_P(
    Widths, ObjcopySummaryTest,
    ::testing::Values(ObjcopyCase{"S1", {"--change-addresses", "-0x400000"}, 1},
                      ObjcopyCase{"S2", {}, 2}, ObjcopyCase{"S3", {"--srec-forceS3"}, 3},
                      ObjcopyCase{"S3LongRecords", {"--srec-forceS3", "--srec-len=64"}, 3}),
    [](const ::testing::TestParamInfo<ObjcopyCase>& info) { return std::string(info.param.name); });

// The two wrong files a user most likely picks instead: the same program as Intel HEX, and
// the program itself.
TEST(ObjcopyWrongFileTest, IntelHexAndTheProgramItselfAreRefusedForWhatTheyAre) {
    const testing_support::TempDir dir;
    const std::string intel = dir.File("tiny.hex");
    ASSERT_EQ(RunTool({OBJCOPY, "-O", "ihex", TINY_PROGRAM, intel}).exitStatus, 0);

    const check::CheckReport intelReport =
        testing_support::CheckFile(intel, "tiny.hex", engine::FileKind::Flash);
    EXPECT_EQ(check::FindingLines(intelReport),
              (std::vector<std::string>{
                  "tiny.hex:1:1: error: this is Intel HEX, not S-record (its records start with "
                  "':'); convert it first, for example: srec_cat in.hex -intel -o out.s19"}));
    // srec_info must turn the file down too, which confirms that it really is not an S-record
    // file.
    EXPECT_NE(RunTool({"srec_info", intel}).exitStatus, 0);

    // The program is read under the display name tiny.hex, and the finding must use that name and
    // not the path. It has no line or column, since it concerns the file as a whole.
    const check::CheckReport programReport =
        testing_support::CheckFile(TINY_PROGRAM, "tiny.hex", engine::FileKind::Flash);
    EXPECT_EQ(check::FindingLines(programReport),
              (std::vector<std::string>{"tiny.hex: error: not a text file: it holds a NUL byte"}));
}

}  // namespace
