// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/sha256.h"
#include "send/check/peer_tool.h"
#include "send/convert/s_record_conversion.h"
#include "send/send_process.h"
#include "support/expected_stream.h"
#include "support/temp_dir.h"

namespace {

using conversion::ConversionOptions;
using testing_support::ReadAll;
using testing_support::RunTool;
using testing_support::TempDir;

// A program of the machine, as objcopy and srec_cat find it.
constexpr char kProgram[] = "/usr/bin/true";

// The choices MakeInput can build. A new one needs a case there, or the tests that use it end in
// its logic_error.
enum class Input {
    IntelHexOfProgram,  // objcopy -O ihex of the program
    BinaryOfProgram,    // objcopy -O binary of the program
    TwoSegmentElf,      // the ELF file of two loadable segments built for these tests
    SmallImageAs,       // 4 KiB of the program's image at 0, written by srec_cat as format
};

// One image in two forms. The converter reads path, while srec_cat gets judgeInput, which may name
// another file: for the ELF case it is an Intel HEX file that objcopy made from it.
struct Made {
    std::string path;
    // srec_cat's input words for the same image.
    std::vector<std::string> judgeInput;
};

// Throws when a tool fails, so a missing or failing tool ends the test with the tool's own output
// instead of a puzzling difference later. An exception works here where a fatal assertion would
// not, because the function returns a value.
std::string Check(const testing_support::ToolRun& run, const std::string& what) {
    if (run.exitStatus != 0) throw std::runtime_error(what + " failed: " + run.output);
    return run.output;
}

// Builds the input inside dir, whose files the caller needs until the comparison is done, so dir
// must outlive the result. Only SmallImageAs uses format, and there it must not be empty.
Made MakeInput(const TempDir& dir, Input input, const std::string& format) {
    switch (input) {
        case Input::IntelHexOfProgram: {
            const std::string path = dir.File("program.ihex");
            Check(RunTool({"objcopy", "-O", "ihex", kProgram, path}), "objcopy -O ihex");
            return {path, {path, "-intel"}};
        }
        // A raw binary carries no addresses, so srec_cat places it at 0. The rows that use it move
        // it with an -offset filter that has to match the address option.
        case Input::BinaryOfProgram: {
            const std::string path = dir.File("program.bin");
            Check(RunTool({"objcopy", "-O", "binary", kProgram, path}), "objcopy -O binary");
            return {path, {path, "-binary"}};
        }
        case Input::TwoSegmentElf: {
            // objcopy writes the sections of each segment at their load addresses, which for
            // this file are exactly the segments' bytes at their physical addresses.
            const std::string judged = dir.File("two_segments.ihex");
            Check(RunTool({"objcopy", "-O", "ihex", TWO_SEGMENTS_ELF, judged}), "objcopy");
            return {TWO_SEGMENTS_ELF, {judged, "-intel"}};
        }
        case Input::SmallImageAs: {
            const std::string binary = dir.File("program.bin");
            Check(RunTool({"objcopy", "-O", "binary", kProgram, binary}), "objcopy -O binary");
            // The cut keeps the image at addresses 0000 to 0FFF, so formats with only two address
            // bytes can hold it.
            const std::string small = dir.Write("small.bin", ReadAll(binary).substr(0, 4096));
            const std::string path = dir.File("small." + format);
            // The format is both the file's extension and srec_cat's option, so a row has to use a
            // spelling srec_cat knows: ascii-hex gives small.ascii-hex and -ascii-hex.
            Check(RunTool({"srec_cat", small, "-binary", "-o", path, "-" + format}),
                  "srec_cat -o -" + format);
            return {path, {path, "-" + format}};
        }
    }
    // Reached only by a value without a case above; every case returns.
    throw std::logic_error("no such input");
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is returned.
std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A row states one conversion twice, as options for the converter and as words for srec_cat. The
// two must be changed together, or the files differ for a reason that lies in the table.
struct JudgedCase {
    const char* name;
    Input input;
    const char* format;  // --input-format, or "" to tell by content
    ConversionOptions options;
    // srec_cat's words after the input (filters) and after -o - -Motorola.
    std::vector<std::string> judgeFilters;
    // The header and the record size do not belong here, because the test derives both from the
    // options for every row.
    std::vector<std::string> judgeOutput;
};

// GoogleTest finds this by the argument's type and prints the row's name in place of the bytes of
// the struct.
void PrintTo(const JudgedCase& row, std::ostream* out) { *out << row.name; }

// Lets a row set a few fields and leave the others at their defaults. It takes a plain function
// pointer, so the lambdas passed to it cannot capture anything.
ConversionOptions With(void (*change)(ConversionOptions&)) {
    ConversionOptions options;
    change(options);
    return options;
}

class ConversionJudgedBySrecCat : public ::testing::TestWithParam<JudgedCase> {};

// Converts the input with the library, has srec_cat convert the same image, and compares the two
// files byte for byte, so the record layout, checksums, header and end record must all agree.
TEST_P(ConversionJudgedBySrecCat, IsByteIdenticalToSrecCat) {
    const JudgedCase& row = GetParam();
    const TempDir dir;
    const Made input = MakeInput(dir, row.input, row.format);
    ConversionOptions options = row.options;
    // An empty format leaves the option unset, and the converter has to recognise the input by its
    // content.
    if (*row.format) options.format = conversion::CanonicalFormatName(row.format);
    const std::string ours = dir.File("ours.hex");
    const conversion::ConversionResult result =
        conversion::ConvertToSRecords(input.path, options, ours);

    // The order of the words matters to srec_cat: a filter applies to the input before it, so the
    // input comes first, then its filters, then the output with its own modifiers.
    std::vector<std::string> judge = {"srec_cat"};
    judge.insert(judge.end(), input.judgeInput.begin(), input.judgeInput.end());
    judge.insert(judge.end(), row.judgeFilters.begin(), row.judgeFilters.end());
    // srec_cat fills "-over" an input, which takes the same words once more.
    if (row.input == Input::IntelHexOfProgram && options.fill)
        judge.insert(judge.end(), input.judgeInput.begin(), input.judgeInput.end());
    // Without a header option the converter is expected to write the input's base name. It is
    // taken from the path the converter read, since for the ELF case srec_cat reads a file of
    // another name and would otherwise get a different header record.
    judge.insert(judge.end(), {"-header", options.header.value_or(BaseName(input.path)), "-o",
                               dir.File("theirs.hex"), "-Motorola", "-output-block-size",
                               std::to_string(options.recordSize)});
    judge.insert(judge.end(), row.judgeOutput.begin(), row.judgeOutput.end());
    Check(RunTool(judge), "srec_cat");
    EXPECT_EQ(ReadAll(ours), ReadAll(dir.File("theirs.hex")));
    // Two empty files would also be equal, so some data must have been converted.
    EXPECT_GT(result.dataBytes, 0u);
    // srec_info reads the result as the S-records it is meant to be.
    EXPECT_EQ(RunTool({"srec_info", ours}).exitStatus, 0);
}

// The address width is left open in most rows, so the converter's choice is judged as well. At
// 0x1000000 it must be four bytes, because three reach only to 0xFFFFFF. In the fill row the
// filter ends in -over, and the test adds the input words after it.
INSTANTIATE_TEST_SUITE_P(
    Table, ConversionJudgedBySrecCat,
    ::testing::Values(
        JudgedCase{"IntelHexByContent", Input::IntelHexOfProgram, "", {}, {}, {}},
        JudgedCase{"IntelHexSixteenBytesThreeAddressBytes",
                   Input::IntelHexOfProgram,
                   "intel",
                   With([](ConversionOptions& o) {
                       // Only the width needs a word for srec_cat in this row; the 16 reaches it
                       // through -output-block-size, which the test writes for every row.
                       o.recordSize = 16;
                       o.addressWidth = 3;
                   }),
                   {},
                   {"-address-length", "3"}},
        JudgedCase{"IntelHexFourAddressBytesAndAStartAddress",
                   Input::IntelHexOfProgram,
                   "",
                   With([](ConversionOptions& o) {
                       o.addressWidth = 4;
                       o.start = 0x1234;
                   }),
                   {},
                   {"-address-length", "4", "-execution-start-address", "0x1234"}},
        JudgedCase{"IntelHexWithAHeaderOfItsOwn",
                   Input::IntelHexOfProgram,
                   "",
                   With([](ConversionOptions& o) { o.header = "board rev B"; }),
                   {},
                   {}},
        JudgedCase{"IntelHexWithItsGapsFilled",
                   Input::IntelHexOfProgram,
                   "",
                   With([](ConversionOptions& o) { o.fill = 0xFF; }),
                   {"-fill", "0xFF", "-over"},
                   {}},
        JudgedCase{"BinaryAt8000",
                   Input::BinaryOfProgram,
                   "binary",
                   With([](ConversionOptions& o) { o.address = 0x8000; }),
                   {"-offset", "0x8000"},
                   {}},
        JudgedCase{"BinaryAbove16MiBTakesFourAddressBytes",
                   Input::BinaryOfProgram,
                   "binary",
                   With([](ConversionOptions& o) { o.address = 0x1000000; }),
                   {"-offset", "0x1000000"},
                   {}},
        JudgedCase{"ElfSegmentsAtTheirPhysicalAddresses", Input::TwoSegmentElf, "", {}, {}, {}},
        JudgedCase{"Tektronix", Input::SmallImageAs, "tektronix", {}, {}, {}},
        JudgedCase{
            "TexasInstrumentsText", Input::SmallImageAs, "texas_instruments_text", {}, {}, {}},
        JudgedCase{"AsciiHex", Input::SmallImageAs, "ascii-hex", {}, {}, {}},
        JudgedCase{"MosTechnologies", Input::SmallImageAs, "MOS_Technologies", {}, {}, {}}),
    [](const ::testing::TestParamInfo<JudgedCase>& info) { return std::string(info.param.name); });

std::string Digest(const std::string& bytes) {
    platform::Sha256 digest;
    digest.Update(bytes.data(), bytes.size());
    return digest.HexDigest();
}

// Returns the lines without their newlines. Text after the last newline is dropped, so "a\nb"
// gives only "a", and an empty text gives no lines.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Runs the whole program without any conversion option, so it also holds the defaults in place: 32
// data bytes to a record and the input's file name as the header, as the srec_cat call spells them
// out.
TEST(ConvertedSend, TheDeviceGetsTheConvertedLinesAndTheRecordNamesBothFiles) {
    const TempDir dir;
    const Made input = MakeInput(dir, Input::IntelHexOfProgram, "");
    const std::string converted = dir.File("theirs.hex");
    Check(RunTool({"srec_cat", input.path, "-intel", "-header", "program.ihex", "-o", converted,
                   "-Motorola", "-output-block-size", "32"}),
          "srec_cat");
    // A plain file plays the device. The colon added below makes the program take the path for a
    // local target and not for a host name.
    const std::string target = dir.Write("device.bin", "");
    testing_support::SendProcess send({"--json", input.path, target + ":"});
    const testing_support::SendOutcome outcome = send.Wait();
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // The converted lines are expected on the device with CR LF ends, inside the same stream that
    // a file of S-records would give. The target is read only after Wait, when the program has
    // ended.
    EXPECT_EQ(ReadAll(target),
              testing_support::FlashStream(testing_support::WithCrLf(LinesOf(ReadAll(converted)))));
    // The summary is the last line on standard output; other JSON lines may come before it.
    const nlohmann::json summary = nlohmann::json::parse(LinesOf(outcome.out).back());
    EXPECT_EQ(summary["input"]["format"], "intel");
    EXPECT_EQ(summary["input"]["sha256"], Digest(ReadAll(input.path)));
    // This digest covers the converted text as srec_cat writes it to a file, not the bytes with CR
    // LF that went to the device, while the one under input covers the file as it was given.
    EXPECT_EQ(summary["sha256"], Digest(ReadAll(converted)));
    EXPECT_EQ(summary["check"]["errors"], 0);
}

// With --convert-only there is no target on the command line, and the result goes to the file
// named by -o.
TEST(ConvertedSend, ConvertOnlyWritesTheFileAndSendsNothing) {
    const TempDir dir;
    const Made input = MakeInput(dir, Input::TwoSegmentElf, "");
    const std::string output = dir.File("out.hex");
    testing_support::SendProcess send({"--convert-only", "-o", output, input.path});
    const testing_support::SendOutcome outcome = send.Wait();
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("converted from elf"), std::string::npos) << outcome.err;
    const std::string info = RunTool({"srec_info", output}).output;
    EXPECT_NE(info.find("Execution Start Address: 00008000"), std::string::npos) << info;
    // The data is eight ints, 32 bytes, so it fills 030000 to 03001F. These are the addresses
    // where it is stored; the address it runs at, 0x20000, must not be used.
    EXPECT_NE(info.find("030000 - 03001F"), std::string::npos) << info;
}

struct FailureCase {
    const char* name;
    // Written to the file as a C string, so it ends at the first zero byte and a row cannot
    // contain one.
    const char* inputText;  // the input file's bytes
    std::vector<std::string> options;
    int status;
    const char* said;
};

void PrintTo(const FailureCase& row, std::ostream* out) { *out << row.name; }

class ConversionFailure : public ::testing::TestWithParam<FailureCase> {};

// The target starts with known text, so a program that opened it for writing and cut it short
// would be noticed even if it sent no byte. The input is called image.ihex in every row, whatever
// it holds.
TEST_P(ConversionFailure, SendsNothingAndSaysWhy) {
    const FailureCase& row = GetParam();
    const TempDir dir;
    const std::string input = dir.Write("image.ihex", row.inputText);
    const std::string target = dir.Write("device.bin", "untouched");
    std::vector<std::string> arguments = row.options;
    arguments.insert(arguments.end(), {input, target + ":"});
    testing_support::SendProcess send(arguments);
    const testing_support::SendOutcome outcome = send.Wait();
    EXPECT_EQ(outcome.status, row.status) << outcome.err;
    EXPECT_NE(outcome.err.find(row.said), std::string::npos) << outcome.err;
    EXPECT_EQ(ReadAll(target), "untouched");
}

// Intel HEX records: bytes 01 02 03 04 at 0000, then 09 09 09 09 at 0002 (two values for
// 0002 and 0003), then data at 10000 that two address bytes cannot hold.
constexpr char kClash[] = ":0400000001020304F2\n:0400020009090909D6\n:00000001FF\n";
// The first record sets the upper half of the address to 0001, so the data record at 0000 lands at
// 0x10000, one past what two bytes can hold. Its checksum brings the record's bytes to zero: 02 +
// 04 + 01 is 07, and F9 completes 100.
constexpr char kAbove64KiB[] = ":020000040001F9\n:0400000001020304F2\n:00000001FF\n";

// Status 2 stands for a command line that cannot be used and 3 for an input that is refused. The
// unknown format is tried with the clashing records and still gives 2, so the option is judged
// before the contents.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ConversionFailure,
    ::testing::Values(
        FailureCase{"TwoValuesForOneAddress", kClash, {}, 3, "multiple 0x00000002 values"},
        FailureCase{"ATooNarrowAddressWidth",
                    kAbove64KiB,
                    {"--address-width", "2"},
                    3,
                    "which 2 address bytes cannot hold"},
        FailureCase{"NotTheFormatNamed",
                    "S00600004844521B\n",
                    {"--input-format", "intel"},
                    3,
                    "cannot be converted"},
        FailureCase{"BinaryWithoutAnAddress",
                    "\x01\x02",
                    {"--input-format", "binary"},
                    2,
                    "needs --address"},
        FailureCase{"AnUnknownFormat", kClash, {"--input-format", "punched-tape"}, 2, "is none of"},
        FailureCase{"ConversionOptionsForSRecords",
                    "S00600004844521B\n",
                    {"--fill", "0xFF"},
                    3,
                    "conversion options do not apply"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
