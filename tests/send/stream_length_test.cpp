// SPDX-License-Identifier: GPL-3.0-or-later
// The stream's length worked out while the source is read, for line ends of every kind and
// the source cut into pieces at every position: it must equal the length of the stream as
// framed on its own, or the progress shown ends short of or past 100 %.
#include "send/stream_length.h"

#include <gtest/gtest.h>

#include <string>

#include "send/source_stream.h"

namespace {

std::size_t LineCount(const std::string& source) {
    std::size_t lines = 0;
    for (const char c : source) lines += c == '\n' ? 1 : 0;
    return lines + (!source.empty() && source.back() != '\n' ? 1 : 0);
}

class StreamLengthOf : public testing::TestWithParam<std::string> {};

TEST_P(StreamLengthOf, MatchesTheFramedStreamWhereverTheReadsSplitIt) {
    const std::string& source = GetParam();
    for (const bool flash : {true, false}) {
        const std::size_t expected = testing_support::StreamFor(source, flash).size();
        for (std::size_t cut = 0; cut <= source.size(); ++cut) {
            sender::StreamLength length(flash ? engine::FileKind::Flash : engine::FileKind::Altera);
            length.Take(source.data(), cut);
            length.Take(source.data() + cut, source.size() - cut);
            EXPECT_EQ(length.StreamBytes(), expected) << "cut at " << cut;
            EXPECT_EQ(length.Lines(), LineCount(source));
            EXPECT_EQ(length.SourceBytes(), source.size());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LineEnds, StreamLengthOf,
                         testing::Values("", "S1\r\nS2\r\n", "S1\nS2\n", "S1\r\nS2", "\r\n\r\n",
                                         "\n\n\n", "lone\rCR\r\n", "ends in CR\r", "S1\n\r\nS3\r"));

}  // namespace
