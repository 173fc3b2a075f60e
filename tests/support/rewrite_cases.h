// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "expected_stream.h"
#include "held_target.h"

namespace testing_support {

// How another program rewrites a source while it is sent: with a shorter image, a longer
// one, or one of the same size whose bytes differ.
struct RewriteCase {
    const char* name;
    int linesAfter;  // per 100 lines before
    char fill;
};

inline const RewriteCase kRewriteCases[] = {
    {"Shorter", 50, 'S'},
    {"Longer", 200, 'S'},
    {"SameSize", 100, 'T'},
};

// lines lines of 80 bytes each, CR LF included, filled with fill.
inline std::string ImageLines(int lines, char fill) {
    std::string text;
    text.reserve(static_cast<size_t>(lines) * 80);
    for (int i = 0; i < lines; ++i) text += "S3" + std::string(76, fill) + "\r\n";
    return text;
}

// Every held device with every rewrite, as test parameters, and their cases' names.
using HeldRewrite = std::tuple<HeldTarget::Kind, RewriteCase>;
inline auto EveryHeldRewrite() {
    return ::testing::Combine(::testing::ValuesIn(HeldTarget::kKinds),
                              ::testing::ValuesIn(kRewriteCases));
}
inline std::string HeldRewriteName(const ::testing::TestParamInfo<HeldRewrite>& info) {
    return HeldTarget::NameOf(std::get<0>(info.param)) + std::string(std::get<1>(info.param).name);
}

// How a device's connection ends when the transfer is given up: a network connection is
// reset, which may cut what the device had in flight anywhere, even inside a line; a
// terminal keeps every byte it was given.
enum class Abort { KeepsWholeLines, ResetCuts };

inline Abort AbortOf(HeldTarget::Kind kind) {
    return kind == HeldTarget::Kind::Network ? Abort::ResetCuts : Abort::KeepsWholeLines;
}

// Whether received is the start of the Flash stream of lines, short of its end (whole lines
// unless a reset may cut them): what a device may have got of a file that changed while it
// was sent.
inline ::testing::AssertionResult IsAnUnfinishedStreamOf(const std::string& lines,
                                                         const std::string& received,
                                                         Abort abort) {
    const std::string whole = FlashStream(lines);
    if (received.size() >= whole.size())
        return ::testing::AssertionFailure() << "the device got the whole stream";
    if (whole.compare(0, received.size(), received) != 0)
        return ::testing::AssertionFailure() << "the device got bytes of another file";
    if (abort == Abort::KeepsWholeLines &&
        (received.size() < 2 || received.compare(received.size() - 2, 2, "\r\n") != 0))
        return ::testing::AssertionFailure() << "the device got part of a line";
    return ::testing::AssertionSuccess();
}

}  // namespace testing_support
