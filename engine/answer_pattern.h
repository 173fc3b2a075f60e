// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

class RegexMatcher;

// An expression that cannot be matched as an answer; what() says why, in words a user can
// act on.
class PatternRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What a device's answer is looked for: a text that appears anywhere in it, or a regular
// expression that matches some part of it. An answer grows as the device talks, and is looked
// at only where it grew: every match ends at some byte, and the ends already looked at need
// no second look.
class AnswerPattern {
  public:
    static AnswerPattern Text(std::string text);
    // Raises PatternRefused for an expression that does not compile, or that needs what no
    // linear-time matcher does (back-references, look-around), or where this build has no
    // regular expressions (see RegexAvailable).
    static AnswerPattern Regex(const std::string& expression);
    static bool RegexAvailable();

    // Whether a match ends somewhere from said[firstEnd] (an end at firstEnd means the match
    // is said[..firstEnd), and firstEnd 0 the empty match) to the end of said. Linear in
    // the bytes looked at, whatever the expression.
    bool EndsIn(std::string_view said, std::size_t firstEnd) const;
    // As the user gave it, for messages.
    const std::string& Shown() const { return shown_; }

  private:
    explicit AnswerPattern(std::string shown) : shown_(std::move(shown)) {}

    std::string shown_;
    std::shared_ptr<const RegexMatcher> regex_;  // none for a text
};

}  // namespace engine
