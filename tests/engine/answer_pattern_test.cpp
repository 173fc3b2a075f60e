// SPDX-License-Identifier: GPL-3.0-or-later
// Looking for a device's answer as it arrives: a match is found at the byte it ends on,
// however the answer was cut into reads, and an expression that no linear-time matcher
// takes is refused with the reason.
#include "engine/answer_pattern.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using engine::AnswerPattern;

struct Case {
    const char* name;
    std::optional<AnswerPattern> pattern;
    std::string answer;
    std::optional<std::size_t> firstEnd;  // the length of the shortest start that matches
};

std::vector<Case> Cases() {
    return {
        {"text", AnswerPattern::Text("OK"), "xxOKyy", 4},
        {"text with line end", AnswerPattern::Text("OK\r\n"), "OK\nOK\r\n", 7},
        {"empty text", AnswerPattern::Text(""), "abc", 0},
        {"text not said", AnswerPattern::Text("OK"), "O K", std::nullopt},
        {"alternatives repeated", AnswerPattern::Regex("(x|y)*OK"), "xyxyyxOK", 8},
        {"nested repetition", AnswerPattern::Regex("(x+)+DONE"), "xxxxDONxDONE", 12},
        {"start of the answer", AnswerPattern::Regex("^OK"), "xOK", std::nullopt},
        {"dot takes a line end", AnswerPattern::Regex("O.K"), "O\nK", 3},
        {"bytes, not characters", AnswerPattern::Regex("\\xE9!"), "caf\xE9!", 5},
        {"count", AnswerPattern::Regex("[0-9]+ bytes"), "got 12 bytes", 12},
        {"end of the answer so far", AnswerPattern::Regex("OK$"), "OKAY", 2},
    };
}

// Fed as PacedStream feeds it: a read at a time, each looked at from where the last ended.
std::optional<std::size_t> FoundAfter(const AnswerPattern& pattern, const std::string& answer,
                                      std::size_t readSize) {
    std::string said;
    std::size_t firstEnd = 0;
    if (pattern.EndsIn(said, firstEnd)) return 0;
    for (std::size_t at = 0; at < answer.size(); at += readSize) {
        firstEnd = said.size() + 1;
        said += answer.substr(at, readSize);
        if (pattern.EndsIn(said, firstEnd)) return said.size();
    }
    return std::nullopt;
}

TEST(AnswerPattern, AMatchIsFoundInTheReadItEndsInWhateverTheReadSize) {
    for (const Case& c : Cases()) {
        for (std::size_t readSize = 1; readSize <= c.answer.size(); ++readSize) {
            const std::optional<std::size_t> found = FoundAfter(*c.pattern, c.answer, readSize);
            if (!c.firstEnd) {
                EXPECT_FALSE(found) << c.name << ", reads of " << readSize;
                continue;
            }
            ASSERT_TRUE(found) << c.name << ", reads of " << readSize;
            // The read that holds the match's last byte is the one that finds it.
            EXPECT_GE(*found, *c.firstEnd) << c.name << ", reads of " << readSize;
            EXPECT_LT(*found, *c.firstEnd + readSize) << c.name << ", reads of " << readSize;
        }
    }
}

TEST(AnswerPattern, ExpressionsThatCannotBeMatchedInLinearTimeAreRefusedSayingWhy) {
    struct Refusal {
        const char* expression;
        const char* says;
    };
    std::vector<Refusal> refusals = {
        {"(?=OK)", "look-ahead and look-behind"},
        {"(?<!x)OK", "look-ahead and look-behind"},
        {"(O)K\\1", "back-references"},
        {"(OK", "missing )"},
        {"x{1001}", "repetition count"},
        {"((x{100}){100}){100}", "multiplied by the counts around it"},
    };
    std::string large;
    for (int i = 0; i < 200; ++i) large += "(\\w{1000})";
    refusals.push_back({large.c_str(), "too large"});
    for (const Refusal& refusal : refusals) {
        try {
            AnswerPattern::Regex(refusal.expression);
            ADD_FAILURE() << refusal.expression << " was taken";
        } catch (const engine::PatternRefused& refused) {
            EXPECT_NE(std::string(refused.what()).find(refusal.says), std::string::npos)
                << refusal.expression << ": " << refused.what();
        }
    }
}

}  // namespace
