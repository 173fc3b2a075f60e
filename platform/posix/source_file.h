#pragma once

#include <cstdint>
#include <string>

#include "platform/posix/line_reader.h"
#include "platform/posix/unique_fd.h"

namespace platform {

// A source file opened for reading as lines, under a shared lock: others may read it
// but not hold it for writing while it is open.
class SourceFile {
  public:
    // Raises a FileError when the file cannot be opened.
    explicit SourceFile(const std::string& path,
                        size_t bufferSize = LineReader::kDefaultBufferSize);

    // The size in bytes when it was opened.
    std::uint64_t Size() const { return size_; }

    bool ReadLine(std::string& line) { return reader_.ReadLine(line); }

    void Close() { fd_.Reset(); }

  private:
    static UniqueFd OpenShared(const std::string& path);

    std::string path_;
    UniqueFd fd_;
    std::uint64_t size_ = 0;
    LineReader reader_;
};

}  // namespace platform
