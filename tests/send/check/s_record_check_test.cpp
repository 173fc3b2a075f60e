// SPDX-License-Identifier: GPL-3.0-or-later
// The S-record check on one fixture per fault, each also judged by srec_info or srec_cat from
// Debian's srecord: where the two verdicts differ, the row says why, and the test holds the
// judge to the other verdict so that the reason stays true.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "check_fixtures.h"
#include "peer_tool.h"
#include "send/check/report_text.h"
#include "support/temp_dir.h"

namespace {

using testing_support::Record;

// Feeds S-record texts to the check and compares its verdict and findings with expected ones and
// with the exit status of an outside tool. Cases() builds the rows, and GoogleTest hands each to
// two parameterised tests. The first writes the row's text to a temporary file, checks it, then
// runs the row's judge on that same file. The second checks the text again with strict findings
// and asks no judge. A separate test needs no rows: it generates 100 records from a fixed seed and
// expects the check and srec_info to agree on every one. Verdict is what the check must decide,
// not the judge.
enum class Verdict { Sent, Refused };

// srec_info reads a file as a whole; srec_cat also compares what addresses given twice hold.
enum class Judge { SrecInfo, SrecCat };

// One row of the table. It stays an aggregate, so Cases() can fill it with braces in field order
// and leave out the last field.
struct SRecordCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    // The exact bytes of the file. A std::string with its own length lets a row hold NUL bytes,
    // which a plain C string would end at.
    std::string text;
    Verdict verdict;
    // The complete list in the order of the report, warnings included. An empty list means that
    // the check must find nothing at all, not merely that it sends the file.
    std::vector<std::string> findings;  // as FindingLines gives them
    // More than a remark: a text here turns the comparison round, so that the judge must give the
    // opposite verdict. It is also printed when that comparison fails.
    const char* whyTheJudgeDiffers;     // nullptr when the judge agrees
    // The default suits rows about single records or the order of records. Rows that give data out
    // of address order or twice name SrecCat.
    Judge judge = Judge::SrecInfo;
};

// Failures name the row rather than dump its bytes.
void PrintTo(const SRecordCase& row, std::ostream* out) { *out << row.name; }

// The checksum is the ones' complement of the low byte of the sum over count, address and data:
// 06+00+00+48+44+52 is E4, which gives 1B.
const std::string kHeader = "S00600004844521B";
// The count 13 is hexadecimal, so 19 bytes follow it: 2 of address, 16 of data and the checksum,
// or 38 digits. The whole line has 42 characters, with the checksum in columns 41 and 42. Expected
// positions such as :1:41 and :1:43 rest on this length, and the rows about repeated addresses
// rest on the data, where address 000E holds 23. Changing this string means working those rows out
// again.
const std::string kData = "S1130000285F245F2212226A000424290008237C2A";
// The bytes 03, 00 and 00 add up to 03, whose complement is FC. The checksum stands in columns 9
// and 10, hence the :17:9 in the row that ends with FB instead.
const std::string kEnd = "S9030000FC";

// Ends every line with LF, the last one too. Rows about CR LF, a lone CR or a missing last line
// end therefore put their text together by hand.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

std::string SixteenDataRecordsThen(const std::string& last) {
    std::vector<std::string> lines;
    for (int i = 0; i < 16; ++i) lines.push_back(Record(1, "0" + std::to_string(i % 10) + "00AA"));
    lines.push_back(last);
    return Lines(lines);
}

// The where part is ":line:column", both counted from 1, or empty for a finding about the file as
// a whole. The file name must match the display name that the tests pass to CheckFile.
std::string Error(const std::string& where, const std::string& message) {
    return "firmware.hex" + where + ": error: " + message;
}

// The strict test searches for the exact text ": warning: " in these lines and swaps it for the
// error form, so the two helpers must differ in that word only.
std::string Warning(const std::string& where, const std::string& message) {
    return "firmware.hex" + where + ": warning: " + message;
}

// Expected when the file has neither ending. A count record serves as an ending only in last
// place: the row with S5 after the data is sent, the one with S5 before it gets this error.
const char kCutShort[] =
    "no termination record (S7, S8 or S9), and no count record (S5 or S6) at the end: the "
    "file looks cut short";
const char kPassesCutShort[] =
    "srec_info passes a file without a termination record with a warning, and a build cut "
    "short looks just like it";
// Expected for files that hold only a header or only empty lines. A file of zero bytes has a
// message of its own.
const char kNoData[] =
    "no data records: the device would get no data, only the stream's header and terminator";

// Shared by the rows whose damaged line the tool passes over while the rest of the file still
// satisfies it, so its verdict is the opposite of the check's.
const char kSkipsNonRecords[] =
    "srec_info skips a line that is no record as garbage, but the sender would send it to the "
    "device";

// A length fault is reported where the record goes wrong, not at its count. With kData's 38
// expected digits, one digit too many is reported at column 43, the first character past the
// record, and two missing ones at column 41, where the next digit should stand. Repeated warnings
// of a kind are merged: two empty lines give one finding at the first of them, with the number of
// lines in brackets.
std::vector<SRecordCase> Cases() {
    // The same 16 data bytes as in kData. The first 24 digits are 12 bytes, placed at 0010 to
    // 001B, directly behind kData's 0000 to 000F. The good file thus has no address twice, and its
    // two data records match the count of 0002.
    const std::string longData = "285F245F2212226A000424290008237C";
    return {
        // The third record's digits after its type fill two 16-byte blocks exactly.
        {"Good",
         Lines(
             {kHeader, kData, Record(1, "0010" + longData.substr(0, 24)), Record(5, "0002"), kEnd}),
         Verdict::Sent,
         {},
         nullptr},
        {"CrLfLineEnds", kData + "\r\n" + kEnd + "\r\n", Verdict::Sent, {}, nullptr},
        {"LastLineWithoutLineEnd", kData + "\n" + kEnd, Verdict::Sent, {}, nullptr},
        {"WrongChecksum",
         SixteenDataRecordsThen("S9030000FB"),
         Verdict::Refused,
         {Error(":17:9", "checksum is FB, the record's bytes give FC")},
         nullptr},
        {"WrongChecksumOfALongRecord",
         Lines({kData.substr(0, 41) + "B", kEnd}),
         Verdict::Refused,
         {Error(":1:41", "checksum is 2B, the record's bytes give 2A")},
         nullptr},
        {"ReservedS4",
         Lines({kData, Record(4, "0000"), kEnd}),
         Verdict::Refused,
         {Error(":2:1", "S4 is a reserved record type")},
         nullptr},
        {"TypeNotADigit",
         Lines({kData, "SA030000FC", kEnd}),
         Verdict::Refused,
         {Error(":2:2", "the record type is a digit 0 to 9, not 'A'")},
         nullptr},
        {"CountRecordWrong",
         Lines({kData, Record(5, "0002"), kEnd}),
         Verdict::Refused,
         {Error(":2:5", "the count record says 2 data records, the file has 1 before it")},
         nullptr},
        // srec_cat writes the narrowest termination record that holds the start address.
        {"S8AfterS1DataAsSrecCatWritesIt",
         Lines({kData, Record(8, "012345")}),
         Verdict::Sent,
         {},
         nullptr},
        {"S9AfterS2Data",
         Lines({Record(2, "020000AABB"), Record(9, "0010")}),
         Verdict::Sent,
         {},
         nullptr},
        {"S7AfterS1Data", Lines({kData, Record(7, "12345678")}), Verdict::Sent, {}, nullptr},
        // As srec_cat writes a file whose input gave no start address.
        {"EndsWithACountRecord",
         Lines({kHeader, kData, Record(5, "0001")}),
         Verdict::Sent,
         {},
         nullptr},
        {"CountRecordNotLast",
         Lines({Record(5, "0000"), kData}),
         Verdict::Refused,
         {Error("", kCutShort)},
         kPassesCutShort},
        {"WrongCountRecordLast",
         Lines({kData, Record(5, "0002")}),
         Verdict::Refused,
         {Error(":2:5", "the count record says 2 data records, the file has 1 before it")},
         nullptr},
        {"MixedWidthsAsSrecCatWritesThem",
         Lines({"S113010001010101010101010101010101010101DB", "S20802000002020202ED", "S5030002FA",
                "S9030100FB"}),
         Verdict::Sent,
         {},
         nullptr},
        {"NoTermination",
         Lines({kData}),
         Verdict::Refused,
         {Error("", kCutShort)},
         kPassesCutShort},
        {"EmptyLines",
         Lines({kData, "", "", kEnd}),
         Verdict::Sent,
         {Warning(":2:1", "empty line (2 lines in all)")},
         nullptr},
        {"BlankLine",
         Lines({kData, " \t", kEnd}),
         Verdict::Sent,
         {Warning(":2:1", "empty line")},
         nullptr},
        {"LowerCaseHex",
         Lines({"S1130000285f245f2212226a000424290008237c2a", kEnd}),
         Verdict::Sent,
         {Warning(":1:12", "lower-case hex digits")},
         nullptr},
        {"WhiteSpaceAtEnd",
         Lines({kData + " \t", kEnd}),
         Verdict::Refused,
         {Error(":1:43",
                "white space after the checksum: it would reach the device as part of the record")},
         nullptr},
        {"SecondHeader",
         Lines({kHeader, kHeader, kData, kEnd}),
         Verdict::Refused,
         {Error(":2:1", "a second header record (S0): a file has one at most")},
         "srec_info only warns of a redundant header record"},
        {"HeaderAfterData",
         Lines({kData, kHeader, kEnd}),
         Verdict::Refused,
         {Error(":2:1", "a header record (S0) after other records: the header comes first")},
         "srec_info only warns of a redundant header record"},
        {"AddressGivenAgainWithOtherData",
         Lines({kData, Record(1, "0008000424290008FF"), kEnd}),
         Verdict::Refused,
         {Error(":2:5",
                "address 000E is given again with other data: 23 before, FF here; a loader "
                "would keep only the last")},
         nullptr,
         Judge::SrecCat},
        {"AddressGivenAgainWithTheSameData",
         Lines({kData, Record(1, "0008000424290008"), kEnd}),
         Verdict::Sent,
         {Warning(":2:5", "addresses given again with the same data")},
         nullptr,
         Judge::SrecCat},
        {"OutOfOrderWithoutAnAddressTwice",
         Lines({Record(1, "0010AA"), kData, kEnd}),
         Verdict::Sent,
         {},
         nullptr,
         Judge::SrecCat},
        {"IntelHex",
         Lines({":10010000214601360121470136007EFE09D2190140", ":00000001FF"}),
         Verdict::Refused,
         {Error(":1:1",
                "this is Intel HEX, not S-record (its records start with ':'); convert it "
                "first, for example: srec_cat in.hex -intel -o out.s19")},
         nullptr},
        {"OddNumberOfDigits",
         Lines({kData + "0", kEnd}),
         Verdict::Refused,
         {Error(":1:43", "the byte count 13 asks for 38 hex digits after it, the record has 39")},
         nullptr},
        {"RecordTooShort",
         Lines({kData.substr(0, 40), kEnd}),
         Verdict::Refused,
         {Error(":1:41", "the byte count 13 asks for 38 hex digits after it, the record has 36")},
         nullptr},
        {"RecordTooLong",
         Lines({kData + "FF", kEnd}),
         Verdict::Refused,
         {Error(":1:43", "the byte count 13 asks for 38 hex digits after it, the record has 40")},
         nullptr},
        {"CountTooShortForTheAddress",
         Lines({"S101FE", kEnd}),
         Verdict::Refused,
         {Error(":1:3",
                "the byte count of an S1 record is at least 03 (2 address bytes and the "
                "checksum), not 01")},
         nullptr},
        {"TerminationWithData",
         Lines({kData, Record(9, "0000ABCD")}),
         Verdict::Refused,
         {Error(":2:3",
                "the byte count of an S9 record is 03 (2 address bytes and the checksum), not "
                "05")},
         "srec_info ignores bytes after a termination record's address with a warning; the check "
         "holds every record to the address length of its type"},
        {"S5WithThreeByteCount",
         Lines({kData, Record(5, "000001"), kEnd}),
         Verdict::Refused,
         {Error(":2:3",
                "the byte count of an S5 record is 03 (2 address bytes and the checksum), not "
                "04")},
         "srec_info reads an S5 count of two or three bytes; the check holds every record to "
         "the address length of its type"},
        {"DataAfterTermination",
         Lines({kData, kEnd, kData}),
         Verdict::Refused,
         {Error(":3:1",
                "a data record after the termination record: a loader stops at the termination "
                "record and would never write this data")},
         "srec_info only warns; the data after the termination record would never reach the "
         "device's memory"},
        {"SecondTermination",
         Lines({kData, kEnd, kEnd}),
         Verdict::Sent,
         {Warning(":3:1", "a record after the termination record")},
         nullptr},
        {"LoneCarriageReturnInsideALine",
         kData + "\r" + kEnd + "\n",
         Verdict::Refused,
         {Error(":1:43",
                "a carriage return (CR) inside the line: only LF ends a line, so the CR would "
                "reach the device as part of it")},
         nullptr},
        {"NotARecord",
         Lines({"X1130000285F245F2212226A000424290008237C2A", kData, kEnd}),
         Verdict::Refused,
         {Error(":1:1", "a record starts with 'S', not 'X'")},
         kSkipsNonRecords},
        {"WhiteSpaceBeforeTheRecord",
         Lines({" " + kData, kEnd}),
         Verdict::Refused,
         {Error(":1:1", "white space before the record")},
         kSkipsNonRecords},
        {"LowerCaseS",
         Lines({"s" + kData.substr(1), kEnd}),
         Verdict::Refused,
         {Error(":1:1", "a record starts with an upper-case 'S', not 's'")},
         kSkipsNonRecords},
        {"NulByte",
         Lines({kData, std::string("\0\0\0", 3), kEnd}),
         Verdict::Refused,
         {Error("", "not a text file: it holds a NUL byte")},
         kSkipsNonRecords},
        {"ByteOrderMark",
         Lines({"\xEF\xBB\xBF" + kData, kData, kEnd}),
         Verdict::Refused,
         {Error(":1:1",
                "the file starts with a UTF-8 byte-order mark (bytes EF BB BF), which would "
                "reach the device; save the file without it")},
         "srec_info skips the first line as garbage, losing its record, and passes the file"},
        {"DataPastTheAddressSpace",
         Lines({Record(1, "FFFE11223344"), kEnd}),
         Verdict::Refused,
         {Error(":1:5", "the data runs past FFFF, the last address an S1 record reaches")},
         "srec_info lets an S1 record's data run on past FFFF; a loader would wrap it to 0000"},
        {"EmptyFile",
         "",
         Verdict::Refused,
         {Error("", "the file is empty")},
         "srec_info passes a file without data with a warning; the device would get only the "
         "stream's header and terminator"},
        {"HeaderOnly",
         Lines({kHeader}),
         Verdict::Refused,
         {Error("", kNoData)},
         "srec_info passes a file without data with a warning; the device would get only the "
         "stream's header and terminator"},
        {"OnlyEmptyLines",
         Lines({"", ""}),
         Verdict::Refused,
         {Warning(":1:1", "empty line (2 lines in all)"), Error("", kNoData)},
         "srec_info passes a file without data with a warning; the device would get only the "
         "stream's header and terminator"},
        {"NotAHexDigit",
         Lines({"S1130000285F245F2212226A0004242900G8237C2A", kEnd}),
         Verdict::Refused,
         {Error(":1:35", "a hex digit belongs here, not 'G'")},
         nullptr},
        {"NotAHexDigitInTheChecksum",
         Lines({kData.substr(0, 40) + "G2", kEnd}),
         Verdict::Refused,
         {Error(":1:41", "a hex digit belongs here, not 'G'")},
         nullptr},
        {"WhiteSpaceInsideTheRecord",
         Lines({"S113 0000285F245F2212226A000424290008237C2A", kEnd}),
         Verdict::Refused,
         {Error(":1:5", "a hex digit belongs here, not a space")},
         nullptr},
        {"TextAfterTheChecksum",
         Lines({kData, kEnd + ";end"}),
         Verdict::Refused,
         {Error(":2:11", "unexpected ';' after the checksum")},
         nullptr},
    };
}

// Has no state of its own; it only carries the row, which GetParam() returns. Every row runs once
// in each TEST_P below.
class SRecordCheckTest : public ::testing::TestWithParam<SRecordCase> {};

TEST_P(SRecordCheckTest, VerdictAndFindingsAgreeWithSrecInfo) {
    const SRecordCase& row = GetParam();
    const testing_support::TempDir dir;
    // The check and the judge both read this one file, so a difference between them cannot come
    // from different input.
    const std::string path = dir.Write("firmware.hex", row.text);

    // The display name is given apart from the path, so the findings start with "firmware.hex" and
    // not with a temporary directory that changes from run to run.
    const check::CheckReport report =
        testing_support::CheckFile(path, "firmware.hex", engine::FileKind::Flash);
    EXPECT_EQ(report.Refused(), row.verdict == Verdict::Refused);
    // Compares whole lists, so an extra finding, a missing one or another order fails the row even
    // when the verdict is right.
    EXPECT_EQ(check::FindingLines(report), row.findings);

    // With "-o -" srec_cat writes its result to standard output, which RunTool captures. No
    // converted file is left behind, and the text shows up in the failure message.
    const testing_support::ToolRun judge = testing_support::RunTool(
        row.judge == Judge::SrecInfo ? std::vector<std::string>{"srec_info", path}
                                     : std::vector<std::string>{"srec_cat", path, "-o", "-"});
    ASSERT_NE(judge.exitStatus, -1) << "the judge did not run (tools/install-deps.sh installs "
                                       "srecord)\n"
                                    << judge.output;
    // Only the exit status counts. A warning from the tool that leaves the status at 0 is a pass,
    // and many of the rows with a reason rest on just that.
    const bool judgeRefuses = judge.exitStatus != 0;
    if (row.whyTheJudgeDiffers == nullptr) {
        EXPECT_EQ(judgeRefuses, report.Refused()) << "the judge says:\n" << judge.output;
    } else {
        // Both sides are bool, so unequal means exactly opposite. For NoTermination the check
        // refuses and srec_info must exit with 0; should the tool begin to refuse such files, this
        // fails and the row's reason has to go.
        EXPECT_NE(judgeRefuses, report.Refused()) << "the row says the verdicts differ, because "
                                                  << row.whyTheJudgeDiffers << "\nthe judge says:\n"
                                                  << judge.output;
    }
}

// With strict findings every warning refuses the file, in the same words on each line.
TEST_P(SRecordCheckTest, StrictRefusesEveryWarning) {
    const SRecordCase& row = GetParam();
    const testing_support::TempDir dir;
    check::CheckOptions options;
    options.strict = true;
    const check::CheckReport report = testing_support::CheckFile(
        dir.Write("firmware.hex", row.text), "firmware.hex", engine::FileKind::Flash, options);
    // Any finding at all refuses here. BlankLine, for example, is sent with one warning in the
    // first test and must be refused in this one, while a row without findings is still sent.
    EXPECT_EQ(report.Refused(), row.verdict == Verdict::Refused || !row.findings.empty());
    // Warnings must turn into errors, not be reported in both forms.
    EXPECT_EQ(report.warningCount, 0u);
    for (const std::string& line : row.findings) {
        const auto at = line.find(": warning: ");
        // Lines that are errors already have nothing to convert; the first test compares them in
        // full.
        if (at == std::string::npos) continue;
        std::string strict = line;
        // 11 is the length of ": warning: " with its colons and spaces; another length would leave
        // part of the old word or eat into the message.
        strict.replace(at, 11, ": error: ");
        // Drops the bracketed number of merged lines: "empty line (2 lines in all)" becomes "empty
        // line". Without " (" in the line, find gives npos and substr keeps everything.
        strict = strict.substr(0, strict.find(" ("));  // each line on its own now
        const std::vector<std::string> lines = check::FindingLines(report);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& found) {
            // A match at position 0 is enough, because the strict line may go on after the part
            // that was kept.
            return found.rfind(strict, 0) == 0;
        })) << strict;
    }
}

// Random records of every width and many lengths, one in four whole and the rest with one
// byte after the type replaced, so that both the quick path for long records and the careful
// one meet every kind of damage: the check and srec_info must agree on each.
TEST(SRecordDamageTest, RandomlyDamagedRecordsAgreeWithSrecInfo) {
    // Fixed, so each run tests the same 100 records and a failure can be repeated.
    constexpr std::uint32_t kSeed = 20261218;
    // Has no LF, which would split the record into two lines. NUL is not in the list either, since
    // the sizeof below leaves out the terminator; the rounds divisible by 13 put it in.
    static constexpr char kReplacements[] = "0123456789ABCDEFabcdefGSs: \t\r";
    std::mt19937 random(kSeed);
    // The standard fixes the output of mt19937 but not that of its distributions, so the plain
    // remainder gives the same records with every standard library. The argument must not be 0.
    const auto pick = [&](std::size_t below) { return static_cast<std::size_t>(random() % below); };
    const testing_support::TempDir dir;
    for (int round = 0; round < 100; ++round) {
        // Types 1 to 3 have addresses of 2 to 4 bytes, always one more than the type.
        const int type = 1 + static_cast<int>(pick(3));
        // Together with the 7F added next, this makes type + 1 address bytes: 007F for S1, 00007F
        // for S2 and 0000007F for S3.
        std::string body(2 * static_cast<std::size_t>(type), '0');  // an address from 00..0
        body += "7F";  // low enough that no data runs past the end of any address space
        // Adds 0 to 69 data bytes. The largest count is 4 + 69 + 1 = 74, which fits the record's
        // one count byte.
        for (std::size_t i = pick(70); i > 0; --i) body += testing_support::HexByteText(pick(256));
        std::string record = Record(type, body);
        if (round % 4 != 0) {
            // Starts behind the 'S' and the type digit. Damage to the 'S' would bring up cases
            // where the two verdicts are known to differ, as the rows above show.
            const std::size_t at = 2 + pick(record.size() - 2);
            char replacement = record[at];
            // Draws again until the character really changes, so a damaged round never holds the
            // whole record by chance. Only its case may change, as from 'A' to 'a', and then both
            // sides should still pass the file.
            while (replacement == record[at])
                replacement =
                    round % 13 == 0 ? '\0' : kReplacements[pick(sizeof kReplacements - 1)];
            record[at] = replacement;
        }
        // Adds the termination record that fits the width: S9, S8 or S7 with 4, 6 or 8 address
        // digits. Without it the check would refuse every file as cut short while srec_info passes
        // it with a warning.
        const std::string path = dir.Write(
            "firmware.hex", Lines({record, Record(10 - type, std::string(2 * type + 2, '0'))}));
        SCOPED_TRACE("seed " + std::to_string(kSeed) + ", round " + std::to_string(round) + ": " +
                     record);
        const check::CheckReport report =
            testing_support::CheckFile(path, "firmware.hex", engine::FileKind::Flash);
        const testing_support::ToolRun judge = testing_support::RunTool({"srec_info", path});
        ASSERT_NE(judge.exitStatus, -1) << judge.output;
        // No row can explain a difference here, so the verdicts must be equal in every round.
        EXPECT_EQ(judge.exitStatus != 0, report.Refused())
            << ::testing::PrintToString(check::FindingLines(report)) << "\nsrec_info says:\n"
            << judge.output;
    }
}

// ValuesIn copies the rows, so the vector that Cases() returns need not outlive this call.
INSTANTIATE_TEST_SUITE_P(Cases, SRecordCheckTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SRecordCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
