// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/answer_pattern.h"

#include "engine/regex_matcher.h"

namespace engine {

AnswerPattern AnswerPattern::Text(std::string text) { return AnswerPattern(std::move(text)); }

AnswerPattern AnswerPattern::Regex(const std::string& expression) {
    AnswerPattern pattern(expression);
    pattern.regex_ = std::make_shared<const RegexMatcher>(expression);
    return pattern;
}

bool AnswerPattern::RegexAvailable() { return RegexMatcher::Available(); }

bool AnswerPattern::EndsIn(std::string_view said, std::size_t firstEnd) const {
    if (firstEnd > said.size()) return false;
    if (regex_) return regex_->EndsIn(said, firstEnd);
    // A text that ends at firstEnd or later starts no earlier than its length before it.
    const std::size_t from = firstEnd >= shown_.size() ? firstEnd - shown_.size() : 0;
    return said.find(shown_, from) != std::string_view::npos;
}

}  // namespace engine
