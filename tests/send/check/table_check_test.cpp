// SPDX-License-Identifier: GPL-3.0-or-later
// The Altera table check: decimal values 0 to 255 separated by commas, white space anywhere
// between them, and a clear refusal for anything else, binary files (fonts) above all.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "check_fixtures.h"
#include "send/check/report_text.h"
#include "support/temp_dir.h"

namespace {

// Checks comma-separated decimal tables against expected findings and value counts, with no
// outside tool as judge. Each row's text is written to a temporary file and checked as an Altera
// table under the name config.ttf. The verdict is not stored in the row but follows from its
// findings: one error line means refused. Refused rows still state how many values were counted,
// which pins down how the check goes on after a fault.
struct TableCase {
    const char* name;
    std::string text;
    std::vector<std::string> findings;  // as FindingLines gives them; none: it is sent
    // Counts the accepted values, in refused files too: "1,256,3" gives 2, since 256 is reported
    // but not counted, and "1 2" gives 2 although the comma is missing.
    std::uint64_t values;
};

// Failures name the row rather than dump its bytes.
void PrintTo(const TableCase& row, std::ostream* out) { *out << row.name; }

// The name must equal the display name passed to CheckFile below, since whole lines are compared.
std::string Error(const std::string& where, const std::string& message) {
    return "config.ttf" + where + ": error: " + message;
}

// The start of a TrueType font: version 1.0, then the table directory's counts.
const std::string kTrueTypeStart("\x00\x01\x00\x00\x00\x0B\x00\x80\x00\x03\x00\x30glyf", 16);

// Every third byte is 01, which makes 67 of 200, far above the tenth named in the expected
// message. The others are digits. No byte is NUL, because the NUL finding would otherwise come in
// place of the one meant here.
std::string ControlBytesWithoutNul() {
    std::string bytes;
    for (int i = 0; i < 200; ++i) bytes += i % 3 == 0 ? '\x01' : static_cast<char>('0' + i % 10);
    return bytes;
}

std::vector<TableCase> Cases() {
    // Ends only the two refusals of binary content. Faults in readable text, such as a hex value,
    // are expected without it although the file has the same name.
    const char* font = " (.ttf is also the extension of TrueType fonts)";
    return {
        {"ValuesRunningAcrossLines", "255,255,98,1,\n0,12,255,\n7,8\n", {}, 9},
        {"CommaAfterTheLastValue", "1,2,3,\n", {}, 3},
        {"WhiteSpaceAround", " 1 ,\t2 , 3 \n", {}, 3},
        {"EmptyLines", "1,2,\n\n3\n\n", {}, 3},
        {"CrLfLineEnds", "1,2,\r\n3\r\n", {}, 3},
        {"LeadingZerosAreDecimal", "010,0255", {}, 2},
        {"ValueTooLarge", "1,256,3", {Error(":1:3", "256 is more than 255")}, 2},
        {"HexValue", "0xFF,1", {Error(":1:1", "\"0xFF\" is not a decimal integer 0 to 255")}, 1},
        {"NegativeValue", "-1", {Error(":1:1", "\"-1\" is not a decimal integer 0 to 255")}, 0},
        {"MissingComma", "1 2", {Error(":1:3", "a comma belongs between two values")}, 2},
        {"MissingCommaAcrossLines",
         "1,2\n3\n",
         {Error(":2:1", "a comma belongs between two values")},
         3},
        {"TwoCommas", "1,,2", {Error(":1:3", "a value belongs between two commas")}, 2},
        {"CommaFirst", ",1", {Error(":1:1", "a comma before the first value")}, 1},
        {"LoneCarriageReturn",
         "1,2\r3\n",
         {Error(":1:4",
                "a carriage return (CR) inside the line: only LF ends a line, so the CR would "
                "reach the device as part of it")},
         1},
        {"EmptyFile", "", {Error("", "the file is empty")}, 0},
        {"NoValues", " ,\n\n", {Error(":1:2", "a comma before the first value")}, 0},
        {"OnlyWhiteSpace",
         " \t\n\n",
         {Error("",
                "no values: the device would get no data, only the stream's header and "
                "terminator")},
         0},
        {"SRecordGivenAsTable",
         "S1130000285F245F2212226A000424290008237C2A\n",
         {Error(":1:1", "\"S1130000285F245F2212...\" is not a decimal integer 0 to 255")},
         0},
        {"ByteOrderMark",
         "\xEF\xBB\xBF"
         "1,2\n",
         {Error(":1:1",
                "the file starts with a UTF-8 byte-order mark (bytes EF BB BF), which would "
                "reach the device; save the file without it")},
         0},
        {"TrueTypeFont",
         kTrueTypeStart,
         {Error("", std::string("not a text file: it holds a NUL byte") + font)},
         0},
        {"ControlBytes",
         ControlBytesWithoutNul(),
         {Error("", std::string("not a text file: more than a tenth of its first bytes are "
                                "control bytes") +
                        font)},
         0},
    };
}

// Empty, as it serves only to hand each row to the test.
class TableCheckTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(TableCheckTest, FindingsAndValues) {
    const TableCase& row = GetParam();
    const testing_support::TempDir dir;
    const std::string path = dir.Write("config.ttf", row.text);

    // The kind is passed explicitly, so it is the table check that runs on every row, even on the
    // one that holds an S-record.
    const check::CheckReport report =
        testing_support::CheckFile(path, "config.ttf", engine::FileKind::Altera);
    // Order and number of findings count as well, so a single fault must not bring further
    // findings after it.
    EXPECT_EQ(check::FindingLines(report), row.findings);
    // Looks for the error marker instead of testing for an empty list, so a row with nothing but
    // warnings would count as sent.
    const bool anError = std::any_of(
        row.findings.begin(), row.findings.end(),
        [](const std::string& line) { return line.find(": error: ") != std::string::npos; });
    EXPECT_EQ(report.Refused(), anError);
    // Holds for refused rows as well, where the number shows which values were still read around
    // the fault.
    EXPECT_EQ(report.table.values, row.values);
}

INSTANTIATE_TEST_SUITE_P(Cases, TableCheckTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TableCase>& info) {
                             // GoogleTest puts this behind the test's name, so a single row can be
                             // picked with a filter. Two rows with the same name would be
                             // rejected.
                             return std::string(info.param.name);
                         });

}  // namespace
