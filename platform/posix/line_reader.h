#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// Splits what a descriptor yields into lines. A line ends at LF, and a CR just before
// that LF belongs to the line end; a lone CR stays in the line; a last line without a
// line end is still a line; bytes pass through untouched, NUL included. Memory grows with
// the longest line, never with the file.
class LineReader {
  public:
    static constexpr size_t kDefaultBufferSize = 64 * 1024;

    // Reads fd, which the caller keeps open, from its first byte; path names it in errors.
    // A file is read by position, so several readers may share one descriptor, each from
    // its own thread; a pipe is read as it comes.
    LineReader(int fd, std::string path, size_t bufferSize = kDefaultBufferSize);

    // Puts the next line, without its line end, into line and returns true; returns false
    // at the end of the input. A read failure raises a FileError.
    bool ReadLine(std::string& line);

  private:
    bool Refill();
    ssize_t ReadSome();

    int fd_;
    std::string path_;
    std::vector<char> buffer_;
    size_t begin_ = 0;
    size_t end_ = 0;
    bool atEnd_ = false;
    bool positional_ = true;
    off_t offset_ = 0;
};

}  // namespace platform
