// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/answer_pattern.h"
#include "engine/regex_matcher.h"

// A build without RE2 (the Windows one: Debian has no MinGW build of it) matches texts only:
// the expressions of the standard library can recurse without bound or take exponential time
// on a device's chatter, and are no fallback for that.
namespace re2 {
class RE2 {};
}  // namespace re2

namespace engine {

RegexMatcher::RegexMatcher(const std::string&) {
    throw PatternRefused("this build has no regular-expression matcher; give the answer as text");
}

RegexMatcher::~RegexMatcher() = default;

bool RegexMatcher::Available() { return false; }

bool RegexMatcher::EndsIn(std::string_view, std::size_t) const { return false; }

}  // namespace engine
