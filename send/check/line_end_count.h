// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace check {

// The line ends in a stretch of text: every LF, and those of them with a CR just before,
// before being the byte before bytes (LF at the start of a file).
struct LineEnds {
    std::uint64_t lineFeeds = 0;
    std::uint64_t carriageReturnLineFeeds = 0;
};

// Counts sixteen bytes at a time, far quicker than finding each LF when lines are short.
LineEnds CountLineEnds(const char* bytes, std::size_t count, char before);

}  // namespace check
