// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/byte_source.h"

namespace platform {

// Splits what a byte source yields into lines. A line ends at LF, and a CR just before
// that LF belongs to the line end; a lone CR stays in the line; a last line without a
// line end is still a line; bytes pass through untouched, NUL included. Memory grows with
// the longest line, never with the file.
class LineReader {
  public:
    static constexpr size_t kDefaultBufferSize = 64 * 1024;

    // Reads source, which the caller keeps open, from its first byte. Several readers may
    // share one source, each from its own thread.
    explicit LineReader(ByteSource& source, size_t bufferSize = kDefaultBufferSize);

    // Puts the next line, without its line end, into line and returns true; returns false
    // at the end of the input. A read failure raises a FileError.
    bool ReadLine(std::string& line);

  private:
    bool Refill();

    ByteSource& source_;
    std::vector<char> buffer_;
    size_t begin_ = 0;
    size_t end_ = 0;
    bool atEnd_ = false;
    std::uint64_t offset_ = 0;
};

}  // namespace platform
