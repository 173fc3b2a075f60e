// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/byte_source.h"

namespace check {

// Takes what ScanLines reads.
class LineSink {
  public:
    virtual ~LineSink() = default;
    // Every byte read, in order, before the lines it completes.
    virtual void Bytes(const char* bytes, std::size_t count) = 0;
    // One line without its line end; number counts from 1. bytes stays valid only for the call.
    virtual void Line(const char* bytes, std::size_t length, std::uint64_t number) = 0;
    // false once the lines themselves no longer matter, only their bytes and their count: a
    // long line is then not kept whole.
    virtual bool WantsLines() const { return true; }
};

struct ScanTotals {
    std::uint64_t bytes = 0;
    std::uint64_t lines = 0;
    // The line ends among them: LFs, and those with a CR before.
    std::uint64_t lineFeeds = 0;
    std::uint64_t crLineFeeds = 0;
};

// Reads source from offset 0 to its end by position, and splits
// it into lines as the sender does: a line ends at LF, a CR just before that LF belongs to
// the line end, a lone CR stays in the line, a last line without a line end is a line and
// an empty file has none. Lines are handed over in place, without copying; memory grows
// with the longest line the sink wants, never with the file. A read failure raises a
// FileError.
ScanTotals ScanLines(platform::ByteSource& source, std::size_t bufferSize, LineSink& sink);

// Fills as much of [into, into + count) as the file holds from offset on; less than count
// only at the end of the file. A read failure raises a FileError.
std::size_t ReadFully(platform::ByteSource& source, std::uint64_t offset, char* into,
                      std::size_t count);

// How the read after an unfinished line goes on when that line fills the whole buffer: the
// buffer doubles when the line is wanted whole, otherwise what there is of the line is
// dropped. Every way of reading the file takes the same steps, so that each read ends at the
// same place.
struct FullBuffer {
    std::size_t size;
    bool drop;
};
inline FullBuffer WhenFull(std::size_t size, bool keepWhole) {
    return keepWhole ? FullBuffer{size * 2, false} : FullBuffer{size, true};
}

// Calls line(bytes, length) for every line of [text, text + length) that ends with LF, as
// ScanLines splits them, and returns where the unfinished rest begins. bytes[length] is the
// first byte of the line's end, CR or LF.
template <typename OnLine>
std::size_t SplitLines(const char* text, std::size_t length, OnLine&& line) {
    std::size_t begin = 0;
    while (const void* found = std::memchr(text + begin, '\n', length - begin)) {
        const std::size_t lf = static_cast<std::size_t>(static_cast<const char*>(found) - text);
        const bool crBefore = lf > begin && text[lf - 1] == '\r';
        line(text + begin, lf - begin - (crBefore ? 1 : 0));
        begin = lf + 1;
    }
    return begin;
}

}  // namespace check
