// SPDX-License-Identifier: GPL-3.0-or-later
#include <re2/re2.h>

#include "engine/answer_pattern.h"
#include "engine/regex_matcher.h"

namespace engine {

namespace {

// Bytes as they come from a device, each one character, whatever encoding it may use.
RE2::Options AnswerOptions() {
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingLatin1);
    options.set_dot_nl(true);
    // A refusal reaches the caller as PatternRefused, so RE2 need not print it too.
    options.set_log_errors(false);
    return options;
}

// Puts some of RE2's refusals in plainer words; those not matched below keep RE2's own message.
std::string WhyRefused(const RE2& refused) {
    const std::string& said = refused.error();
    const std::string& part = refused.error_arg();
    switch (refused.error_code()) {
        case RE2::ErrorBadPerlOp:
            // rfind from position 0 can match only at the start, so these are prefix tests; "(?<"
            // takes in both "(?<=" and "(?<!".
            if (part.rfind("(?=", 0) == 0 || part.rfind("(?!", 0) == 0 || part.rfind("(?<", 0) == 0)
                return "look-ahead and look-behind (" + part +
                       ") cannot be matched in linear time and are not supported";
            if (part == "(?P")
                return "named back-references cannot be matched in linear time and are not "
                       "supported";
            break;
        case RE2::ErrorBadEscape:
            // A backslash and one digit from 1 to 9, such as "\1"; another bad escape, such as
            // "\q", falls through to RE2's message.
            if (part.size() == 2 && part[1] >= '1' && part[1] <= '9')
                return "back-references (" + part +
                       ") cannot be matched in linear time and are not supported";
            break;
        case RE2::ErrorPatternTooLarge:
            return "it is too large once its repetitions are counted out; use smaller counts";
        case RE2::ErrorRepeatSize:
            return "a repetition count is reversed, or over 1000 on its own or multiplied by "
                   "the counts around it (" +
                   part + ")";
        default:
            break;
    }
    return said;
}

}  // namespace

RegexMatcher::RegexMatcher(const std::string& expression) {
    // Compiled as given first: an expression that compiles has its parentheses balanced,
    // so that the group put round it below holds all of it.
    const RE2 given(expression, AnswerOptions());
    if (!given.ok()) throw PatternRefused(WhyRefused(given));
    // The group makes $ apply to the whole expression: in "OK|READY$" it would bind to READY
    // alone, and OK would match anywhere in the text.
    endingAtTheEnd_ = std::make_unique<RE2>("(?:" + expression + ")$", AnswerOptions());
    if (!endingAtTheEnd_->ok()) throw PatternRefused(WhyRefused(*endingAtTheEnd_));
}

// Defined here because unique_ptr needs the complete RE2 type to delete it, and the header only
// declares that class.
RegexMatcher::~RegexMatcher() = default;

bool RegexMatcher::Available() { return true; }

bool RegexMatcher::EndsIn(std::string_view said, std::size_t firstEnd) const {
    // Tries each end from firstEnd up to and including the full length: with "OK" as the
    // expression, said "OK!" and firstEnd 0, ends 0 and 1 fail and 2 matches. A firstEnd past the
    // length gives false.
    for (std::size_t end = firstEnd; end <= said.size(); ++end) {
        const re2::StringPiece upToEnd(said.data(), end);
        // Unanchored leaves the start of the match free, while $ pins its end to the cut; no
        // groups are asked for, since only whether it matches counts.
        if (endingAtTheEnd_->Match(upToEnd, 0, end, RE2::UNANCHORED, nullptr, 0)) return true;
    }
    return false;
}

}  // namespace engine
