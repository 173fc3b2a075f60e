// SPDX-License-Identifier: GPL-3.0-or-later
// How the check reads its descriptor and reports: lines split as the sender splits them at
// every buffer size, the file position left alone, every byte seen by the observer, read
// failures as file errors, the error limit, and the summary and verdict in words.
#include "send/check/check_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "check_fixtures.h"
#include "platform/file_error.h"
#include "platform/line_reader.h"
#include "platform/posix/descriptor_source.h"
#include "platform/posix/unique_fd.h"
#include "send/check/line_scanner.h"
#include "send/check/report_text.h"
#include "support/temp_dir.h"

namespace {

using testing_support::CheckFile;
using testing_support::Record;
using testing_support::TempDir;

// Fixed, so that a failing round can be repeated; the trace message prints it beside the round and
// the buffer size.
constexpr std::uint32_t kSeed = 20261218;

// Keeps the raw bytes and the split lines apart, so a test can tell a byte lost in reading from a
// line split in the wrong place.
class CollectingSink : public check::LineSink {
  public:
    void Bytes(const char* bytes, std::size_t count) override { bytes_.append(bytes, count); }
    void Line(const char* bytes, std::size_t length, std::uint64_t number) override {
        lines_.emplace_back(bytes, length);
        numbers_.push_back(number);
    }

    std::string bytes_;
    std::vector<std::string> lines_;
    std::vector<std::uint64_t> numbers_;
};

// Reads with a 7-byte buffer, so that lines longer than that have to be joined from several reads
// in the reference as well.
std::vector<std::string> SenderLines(const std::string& path) {
    platform::DescriptorSource source(
        platform::UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), path);
    platform::LineReader reader(source, 7);
    std::vector<std::string> lines;
    std::string line;
    while (reader.ReadLine(line)) lines.push_back(line);
    return lines;
}

// Draws from a small alphabet in which four of the nine entries are CR or LF, so line ends crowd
// together in orders such as CR CR LF. The length may be 0, which covers the empty file. The array
// is a brace list without a closing NUL, so sizeof kRich - 1 is the last valid index, 8.
std::string RandomBytes(std::mt19937& random) {
    static constexpr char kRich[] = {'\r', '\n', '\r', '\n', 'S', '1', '\0', '\xff', ' '};
    const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 300)(random);
    std::string bytes;
    for (std::size_t i = 0; i < length; ++i)
        bytes.push_back(
            kRich[std::uniform_int_distribution<std::size_t>(0, sizeof kRich - 1)(random)]);
    return bytes;
}

// The search resumes one character after each match, so overlapping matches would count too. The
// parts counted here, LF and CR LF, cannot overlap themselves, so the result is exact.
std::uint64_t Occurrences(const std::string& text, const std::string& part) {
    std::uint64_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The sender's own line reader is the reference: the check must see the lines it sends.
TEST(CheckSourceTest, SplitsLinesAsTheSenderDoesAtEveryBufferSize) {
    std::mt19937 random(kSeed);
    const TempDir dir;
    for (int round = 0; round < 200; ++round) {
        const std::string bytes = RandomBytes(random);
        const std::string path = dir.Write("source", bytes);
        const std::vector<std::string> expected = SenderLines(path);
        // At size 1 a CR and its LF come from different reads; the larger sizes move the read
        // boundary through the lines.
        for (std::size_t bufferSize = 1; bufferSize <= 20; ++bufferSize) {
            SCOPED_TRACE("seed " + std::to_string(kSeed) + ", round " + std::to_string(round) +
                         ", buffer " + std::to_string(bufferSize));
            platform::DescriptorSource source(
                platform::UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), path);
            CollectingSink sink;
            const check::ScanTotals totals = check::ScanLines(source, bufferSize, sink);
            ASSERT_EQ(sink.lines_, expected);
            ASSERT_EQ(sink.bytes_, bytes);
            ASSERT_EQ(totals.bytes, bytes.size());
            ASSERT_EQ(totals.lines, expected.size());
            ASSERT_EQ(totals.lineFeeds, Occurrences(bytes, "\n"));
            // Only a CR directly before the LF counts: CR CR LF is one such line end, not two.
            ASSERT_EQ(totals.crLineFeeds, Occurrences(bytes, "\r\n"));
            // Line numbers start at 1 and rise by one without gaps, since findings quote them to
            // the user.
            for (std::size_t i = 0; i < sink.numbers_.size(); ++i)
                ASSERT_EQ(sink.numbers_[i], i + 1);
        }
    }
}

// Findings at line ends that land on every read boundary, and a binary file refused late:
// the report and what the observer saw must not depend on the buffer size.
TEST(CheckSourceTest, SameReportAndEveryByteObservedAtAnyBufferSize) {
    // The second line is the faulty one: 04 + 00 + 10 + BB is CF, whose complement is 30, but the
    // record ends in 00. The checksum starts at column 11, after two characters of type, two of
    // count, four of address and two of data. The fourth line has its lower-case pair at column 9
    // and ends at column 12, so its spaces start at 13.
    const std::string text = Record(1, "0000AA") + "\r\n" + "S1040010BB00\n\n" +
                             Record(1, "0020cc") + "  \r\n" + "S9030000FC";
    // Refused at its first byte, then a line longer than every buffer.
    const std::string binary = '\0' + std::string(70000, '1') + "\n1";
    const TempDir dir;
    for (const std::string& bytes : {text, binary}) {
        const std::string path = dir.Write("firmware.hex", bytes);
        const check::CheckReport reference =
            CheckFile(path, "firmware.hex", engine::FileKind::Flash);
        // None of these sizes may change the result: the reference above was made with the default
        // options.
        for (const std::size_t bufferSize : {1, 2, 3, 5, 8, 13, 4096}) {
            SCOPED_TRACE("buffer " + std::to_string(bufferSize));
            // Starts empty for each buffer size, as the observer appends to it.
            std::string observed;
            check::CheckOptions options;
            options.bufferSize = bufferSize;
            options.observer = [&](const char* bytes, std::size_t count) {
                observed.append(bytes, count);
            };
            const check::CheckReport report =
                CheckFile(path, "firmware.hex", engine::FileKind::Flash, options);
            EXPECT_EQ(check::FindingLines(report), check::FindingLines(reference));
            EXPECT_EQ(report.lines, reference.lines);
            // Here bytes is the whole file again, not the observer's parameter of that name. For
            // the binary file this demands all 70003 bytes, although the file is refused because
            // of its first one.
            EXPECT_EQ(observed, bytes);
        }
    }
    const check::CheckReport textReport =
        CheckFile(dir.Write("firmware.hex", text), "firmware.hex", engine::FileKind::Flash);
    EXPECT_EQ(check::FindingLines(textReport),
              (std::vector<std::string>{
                  "firmware.hex:2:11: error: checksum is 00, the record's bytes give 30",
                  "firmware.hex:3:1: warning: empty line",
                  "firmware.hex:4:9: warning: lower-case hex digits",
                  "firmware.hex:4:13: error: white space after the checksum: it would reach "
                  "the device as part of the record",
              }));
}

TEST(CheckSourceTest, LeavesTheFilePositionWhereItWas) {
    const TempDir dir;
    const std::string path = dir.Write("firmware.hex", Record(1, "0000AA") + "\nS9030000FC\n");
    const platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    // Offset 5 is neither the start nor the end of the file, so a check that rewinds, or that
    // reads to the end and leaves the position there, is caught.
    ASSERT_EQ(::lseek(fd.Get(), 5, SEEK_SET), 5);
    // A duplicated descriptor shares its file offset with the original, so an ordinary read
    // through the source would move the position seen through fd. The source owns the duplicate,
    // which leaves fd open for the last lseek.
    platform::DescriptorSource source(platform::UniqueFd(::dup(fd.Get())), "firmware.hex");
    const check::CheckReport report =
        check::CheckSource(source, "firmware.hex", engine::FileKind::Flash);
    EXPECT_FALSE(report.Refused());
    // The one data byte belongs to the first record, so the check must have read from the start of
    // the file and not from offset 5.
    EXPECT_EQ(report.records.dataBytes, 1u);
    EXPECT_EQ(::lseek(fd.Get(), 0, SEEK_CUR), 5);
}

TEST(CheckSourceTest, ReadFailureRaisesAFileErrorNamingTheFile) {
    const TempDir dir;
    const std::string path = dir.Write("firmware.hex", "S9030000FC\n");
    // Opening for writing only succeeds, and the first read then fails with EBADF, whatever rights
    // the user running the test has.
    platform::DescriptorSource writeOnly(
        platform::UniqueFd(::open(path.c_str(), O_WRONLY | O_CLOEXEC)), "firmware.hex");
    try {
        (void)check::CheckSource(writeOnly, "firmware.hex", engine::FileKind::Flash);
        // Reached only when nothing was thrown. An exception of another type passes the handler
        // below and fails the test as well.
        FAIL() << "no error";
    } catch (const platform::FileError& error) {
        EXPECT_EQ(error.Path(), "firmware.hex");
        EXPECT_EQ(error.ErrorNumber(), EBADF);
        EXPECT_NE(error.Description().find("firmware.hex"), std::string::npos);
    }
}

TEST(CheckSourceTest, KeepsTheFirstErrorsAndCountsTheRest) {
    std::string text;
    // Count 03 and address 0000 add up to 03, whose complement is FC, so the FF at column 9 is
    // wrong in all 25 lines.
    for (int i = 0; i < 25; ++i) text += "S1030000FF\n";
    const TempDir dir;
    const std::string path = dir.Write("firmware.hex", text);
    // The limit bounds the findings kept, not the count: with 20 the closing line speaks of 5 more
    // errors, with 3 of 22 more, and the verdict says 25 both times.
    for (const std::size_t limit : {std::size_t{20}, std::size_t{3}}) {
        check::CheckOptions options;
        options.errorLimit = limit;
        const check::CheckReport report =
            CheckFile(path, "firmware.hex", engine::FileKind::Flash, options);
        EXPECT_EQ(report.errorCount, 25u);
        EXPECT_EQ(report.findings.size(), limit);
        const std::vector<std::string> lines = check::FindingLines(report);
        // One line for each finding kept and one for the rest. Asserted before front and back are
        // used, which need a list that is not empty.
        ASSERT_EQ(lines.size(), limit + 1);
        EXPECT_EQ(lines.front(),
                  "firmware.hex:1:9: error: checksum is FF, the record's bytes give FC");
        EXPECT_EQ(lines.back(), "... and " + std::to_string(25 - limit) + " more errors");
        EXPECT_EQ(check::VerdictLine(report), "firmware.hex: refused: 25 errors");
    }
}

TEST(CheckSourceTest, SummaryInWords) {
    const TempDir dir;
    // A header with bytes that need escaping and NUL padding, data at two places.
    const std::string text = Record(0, "0000410A225C0000") + "\n" + Record(1, "0100112233") + "\n" +
                             Record(1, "0010AA") + "\n" + Record(5, "0002") + "\n" +
                             Record(9, "0100") + "\n\n";
    const check::CheckReport flash =
        CheckFile(dir.Write("firmware.hex", text), "firmware.hex", engine::FileKind::Flash);
    // The data range goes by address, not by file order: the second S1 record holds the lowest
    // address, 0010, and the first covers 0100 to 0102, so 3 + 1 bytes make 4. In the header the
    // line feed, the quote and the backslash are escaped and the two closing NUL bytes are
    // dropped.
    EXPECT_EQ(check::SummaryLines(flash),
              (std::vector<std::string>{
                  "firmware.hex: S-record file, 6 lines, " + std::to_string(text.size()) + " bytes",
                  "records: S0 1, S1 2, S5 1, S9 1",
                  "data: 4 bytes from 0010 to 0102",
                  "start address: 0100",
                  "header: \"A\\x0A\\\"\\\\\"",
              }));
    // The warning is for the empty last line, which is also the sixth line of the summary; the S5
    // count of 2 matches the two data records.
    EXPECT_EQ(check::VerdictLine(flash), "firmware.hex: can be sent (1 warning)");

    const check::CheckReport s3 = CheckFile(
        dir.Write("wide.hex", Record(3, "0001000011") + "\n" + Record(7, "00010000") + "\n"),
        "wide.hex", engine::FileKind::Flash);
    // S3 and S7 carry four address bytes, so addresses are printed with eight digits instead of
    // four. A single byte gives the same first and last address.
    EXPECT_EQ(check::SummaryLines(s3)[2], "data: 1 byte from 00010000 to 00010000");
    EXPECT_EQ(check::SummaryLines(s3)[3], "start address: 00010000");
    EXPECT_EQ(check::SummaryLines(s3)[4], "header: none");

    const check::CheckReport table =
        CheckFile(dir.Write("config.ttf", "1,2,3,\n4,5\n"), "config.ttf", engine::FileKind::Altera);
    // The comma that ends the first line adds no value: three and two make 5. The lines are 7 and
    // 4 bytes long with their line feeds.
    EXPECT_EQ(
        check::SummaryLines(table),
        (std::vector<std::string>{"config.ttf: Altera table, 2 lines, 11 bytes", "values: 5"}));
    EXPECT_EQ(check::VerdictLine(table), "config.ttf: can be sent");
}

}  // namespace
