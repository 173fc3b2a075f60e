#include "engine/answer_pattern.h"

namespace engine {

AnswerPattern::AnswerPattern(std::string shown, bool isRegex)
    : shown_(std::move(shown)), isRegex_(isRegex) {}

AnswerPattern AnswerPattern::Text(std::string text) {
    return AnswerPattern(std::move(text), false);
}

AnswerPattern AnswerPattern::Regex(const std::string& expression) {
    AnswerPattern pattern(expression, true);
    pattern.regex_ = std::regex(expression, std::regex::extended);
    return pattern;
}

bool AnswerPattern::FoundIn(const std::string& answer) const {
    if (!isRegex_) return answer.find(shown_) != std::string::npos;
    return std::regex_search(answer, regex_);
}

}  // namespace engine
