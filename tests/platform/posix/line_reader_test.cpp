// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/line_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_error.h"
#include "platform/posix/descriptor_source.h"
#include "platform/posix/unique_fd.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

// Reads the whole file through a LineReader with the given buffer size and returns its lines in
// order. The loop ends when ReadLine returns false, so an empty file gives an empty vector, not
// one empty line.
std::vector<std::string> ReadLines(const std::string& path, size_t bufferSize) {
    platform::DescriptorSource source(
        platform::UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), path);
    // The source is declared before the reader, so it is destroyed after it.
    platform::LineReader reader(source, bufferSize);
    std::vector<std::string> lines;
    std::string line;
    while (reader.ReadLine(line)) lines.push_back(line);
    return lines;
}

struct Case {
    const char* name;
    // A std::string and not a C string, because one case holds NUL bytes and needs its length
    // given.
    std::string bytes;
    std::vector<std::string> lines;
};

// Every case runs through every buffer size from 1 to 20 bytes, so each line end lands on
// a read boundary, a CR LF pair split across two reads included.
TEST(LineReader, SplitsLinesAtEveryBufferSize) {
    // Only the CR directly before an LF belongs to the line end. In "a\rb\r\r\nc\r" the first line
    // keeps two of its three CRs, and the last line keeps its CR because no LF follows.
    const Case cases[] = {
        {"empty file", "", {}},
        {"LF line ends", "S1130000\nS9030000FC\n", {"S1130000", "S9030000FC"}},
        {"CR LF line ends", "S1130000\r\nS9030000FC\r\n", {"S1130000", "S9030000FC"}},
        {"last line without line end", "one\r\ntwo", {"one", "two"}},
        {"empty lines", "\n\r\n\n", {"", "", ""}},
        {"lone CR stays in the line", "a\rb\r\r\nc\r", {"a\rb\r", "c\r"}},
        {"NUL bytes pass through",
         std::string("a\0b\n\0\n", 6),
         {std::string("a\0b", 3), std::string(1, '\0')}},
        {"only a CR LF", "\r\n", {""}},
        {"line longer than any buffer",
         std::string(50, 'x') + "\r\ny",
         {std::string(50, 'x'), "y"}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.Write("source.hex", c.bytes);
        // At size 1 every CR and LF comes from a read of its own; at size 20 the row of 53 bytes
        // still needs at least three reads.
        for (size_t size = 1; size <= 20; ++size)
            EXPECT_EQ(ReadLines(path, size), c.lines) << c.name << ", buffer of " << size;
    }
}

TEST(LineReader, ReadsALineOfSeveralMebibytesWhole) {
    TempDir dir;
    std::string huge(5 * 1024 * 1024, 'S');
    // A lone CR deep inside the 5,242,880 characters must stay, since no LF follows it.
    huge[123456] = '\r';
    const std::string path = dir.Write("huge.hex", huge + "\r\nend");
    const auto lines = ReadLines(path, platform::LineReader::kDefaultBufferSize);
    // Stops the test here if the count is wrong, because both lines are indexed below.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], huge);
    EXPECT_EQ(lines[1], "end");
}

TEST(LineReader, RaisesAFileErrorWhenTheDescriptorCannotBeRead) {
    TempDir dir;
    const std::string path = dir.Write("out.bin", "x\n");
    // The file exists and opens, but read() on a write-only descriptor fails, so the error comes
    // from reading and not from opening.
    platform::DescriptorSource writeOnly(
        platform::UniqueFd(::open(path.c_str(), O_WRONLY | O_CLOEXEC)), path);
    // Built outside the try block: the FileError is expected from ReadLine, and one thrown here
    // would fail the test.
    platform::LineReader reader(writeOnly);
    std::string line;
    try {
        reader.ReadLine(line);
        FAIL() << "reading a write-only descriptor succeeded";
    } catch (const platform::FileError& error) {
        EXPECT_EQ(error.Cause(), platform::FileErrorCause::InvalidFile);
        // The source was given the path next to its descriptor, which is how the error can name
        // the file.
        EXPECT_EQ(error.Path(), path);
    }
}

}  // namespace
