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

    // The lines from the first on; further readers of the same file, for instance one a
    // thread, can be made over Descriptor().
    LineReader& Lines() { return reader_; }
    int Descriptor() const { return fd_.Get(); }

    void Close() { fd_.Reset(); }

  private:
    static UniqueFd OpenShared(const std::string& path);

    UniqueFd fd_;
    std::uint64_t size_ = 0;
    LineReader reader_;
};

}  // namespace platform
