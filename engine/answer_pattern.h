#pragma once

#include <regex>
#include <string>

namespace engine {

// What a device's answer is looked for: a text that appears anywhere in it, or an extended
// regular expression that matches some part of it.
class AnswerPattern {
  public:
    static AnswerPattern Text(std::string text);
    // Raises std::regex_error for an expression that does not compile.
    static AnswerPattern Regex(const std::string& expression);

    bool FoundIn(const std::string& answer) const;
    // As the user gave it, for messages.
    const std::string& Shown() const { return shown_; }

  private:
    AnswerPattern(std::string shown, bool isRegex);

    std::string shown_;
    bool isRegex_;
    std::regex regex_;
};

}  // namespace engine
