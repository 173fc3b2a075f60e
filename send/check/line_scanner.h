#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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
};

// Reads fd from offset 0 to its end with pread, leaving its file position alone, and splits
// it into lines as the sender does: a line ends at LF, a CR just before that LF belongs to
// the line end, a lone CR stays in the line, a last line without a line end is a line and
// an empty file has none. Lines are handed over in place, without copying; memory grows
// with the longest line the sink wants, never with the file. A read failure raises a
// FileError naming path.
ScanTotals ScanLines(int fd, const std::string& path, std::size_t bufferSize, LineSink& sink);

}  // namespace check
