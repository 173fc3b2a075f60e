// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/stream_checker.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using lab::StreamChecker;
using Kind = StreamChecker::Kind;

// The size is passed because these texts end in a zero byte, where a string built from a bare
// pointer would stop.
std::string Bytes(const char* text, std::size_t size) { return std::string(text, size); }

// 26 bytes: 8 of header and 18 of S0 record. With the 9 of kAltera, they are the bases of the
// offsets expected below.
const std::string kFlash = Bytes("FLASH\r\n\0", 8) + "S00600004844521B\r\n";
const std::string kAltera = Bytes("ALTERA\r\n\0", 9);
const std::string kEnd = Bytes(".\r\n\0", 4);

struct StreamCase {
    const char* name;
    std::string stream;
    Kind kind;
    std::uint64_t dataLines;
    // Empty for a sound stream; else the start of the problem and where it was seen.
    std::string problem;
};

// GoogleTest prints a failing parameter through this, giving the case's name instead of a dump of
// the struct.
void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }

class StreamCheckerTest : public ::testing::TestWithParam<StreamCase> {};

// Every piece size from one byte up, so that no boundary inside the header, the S0 record,
// a CR LF or the terminator goes unchecked.
TEST_P(StreamCheckerTest, JudgesTheStreamTheSameInPiecesOfEverySize) {
    const StreamCase& c = GetParam();
    // Running to size + 1 gives the empty stream one round too, in which nothing is fed and Finish
    // alone must object.
    for (std::size_t piece = 1; piece <= c.stream.size() + 1; ++piece) {
        int lineEnds = 0;
        StreamChecker checker([&] { ++lineEnds; });
        for (std::size_t at = 0; at < c.stream.size(); at += piece)
            checker.Feed(c.stream.data() + at, std::min(piece, c.stream.size() - at));
        checker.Finish();
        // Kind and byte count are checked for broken streams as well: the kind is fixed by the
        // first byte, and counting goes on past the problem.
        EXPECT_EQ(checker.StreamKind(), c.kind) << "pieces of " << piece;
        EXPECT_EQ(checker.Bytes(), c.stream.size());
        // The line count is compared for sound streams only, so NoTerminator may say 0 although
        // one complete line came before the end.
        if (c.problem.empty()) {
            EXPECT_TRUE(checker.Terminated());
            EXPECT_FALSE(checker.Broken()) << checker.Problem();
            EXPECT_EQ(checker.DataLines(), c.dataLines);
            // The header, the S0 record for Flash, every line and the terminator.
            EXPECT_EQ(lineEnds, static_cast<int>(c.dataLines) + (c.kind == Kind::Flash ? 3 : 2));
        } else {
            // The whole text must match, offset included, so rewording a message in the checker
            // means changing it here.
            EXPECT_EQ(checker.Problem(), c.problem) << "pieces of " << piece;
        }
    }
}

// Offsets count from zero over the whole stream. BareLf: 26 bytes of kFlash and 8 of "S1130000"
// put the LF at 34. BareCr: 9 of kAltera, "1,2" and the CR put the 3 at 13. EmptyAndDotLines has
// three data lines, since its single dot is followed by another dot, not by zero.
INSTANTIATE_TEST_SUITE_P(
    Streams, StreamCheckerTest,
    ::testing::Values(
        StreamCase{"Flash", kFlash + "S1130000\r\nS9030000FC\r\n" + kEnd, Kind::Flash, 2, ""},
        StreamCase{"Altera", kAltera + "1,2,3,\r\n4,5,\r\n" + kEnd, Kind::Altera, 2, ""},
        StreamCase{"NoLines", kAltera + kEnd, Kind::Altera, 0, ""},
        StreamCase{"EmptyAndDotLines", kAltera + "\r\n.\r\n.x\r\n" + kEnd, Kind::Altera, 3, ""},
        StreamCase{"Empty", "", Kind::Unknown, 0, "the stream is empty (at byte 0)"},
        StreamCase{"NoHeader", "S1130000\r\n", Kind::Unknown, 0,
                   "the stream does not start with a FLASH or ALTERA header (at byte 0)"},
        StreamCase{"HeaderWithoutZero", "FLASH\r\nS006", Kind::Flash, 0,
                   "the FLASH header is broken (at byte 7)"},
        StreamCase{"HeaderCut", "ALTER", Kind::Altera, 0,
                   "the stream ends inside the header (at byte 5)"},
        StreamCase{"FlashWithoutS0", Bytes("FLASH\r\n\0", 8) + "S1130000\r\n" + kEnd, Kind::Flash,
                   0, "the S0 record after the FLASH header is missing or wrong (at byte 9)"},
        StreamCase{"BareLf", kFlash + "S1130000\nS9\r\n" + kEnd, Kind::Flash, 0,
                   "a line ends in LF without CR (at byte 34)"},
        StreamCase{"BareCr", kAltera + "1,2\r3\r\n" + kEnd, Kind::Altera, 0,
                   "a CR inside a line is not followed by LF (at byte 13)"},
        StreamCase{"NoTerminator", kFlash + "S1130000\r\n", Kind::Flash, 0,
                   "the stream ends without the terminator (at byte 36)"},
        StreamCase{"TerminatorWithoutZero", kAltera + "1,\r\n.\r\n", Kind::Altera, 0,
                   "the terminator lacks its zero byte (at byte 16)"},
        StreamCase{"BytesAfterTheTerminator", kAltera + kEnd + "x", Kind::Altera, 0,
                   "bytes follow the terminator (at byte 13)"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
