// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace re2 {
class RE2;
}

namespace engine {

// A regular expression matched in time linear in the text, without recursion, so that no
// expression and no text can crash the program or keep it busy: RE2's syntax, with "." taking
// line ends too, since answers span lines. Built from regex_matcher_re2.cpp where RE2 is had,
// and from regex_matcher_unavailable.cpp where it is not.
class RegexMatcher {
  public:
    // Raises PatternRefused, saying why.
    explicit RegexMatcher(const std::string& expression);
    ~RegexMatcher();
    RegexMatcher(const RegexMatcher&) = delete;
    RegexMatcher& operator=(const RegexMatcher&) = delete;

    static bool Available();

    // As AnswerPattern::EndsIn. Safe from several threads at once.
    bool EndsIn(std::string_view said, std::size_t firstEnd) const;

  private:
    // Matches only where the text given ends: asked with said cut at each end in turn, it
    // is run backwards from that end and stops as soon as no match can start further back.
    std::unique_ptr<re2::RE2> endingAtTheEnd_;
};

}  // namespace engine
