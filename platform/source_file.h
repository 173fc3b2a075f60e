// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/line_reader.h"
#include "platform/shared_source.h"

namespace platform {

// A source file opened for reading as lines: others may read it but not hold it for
// writing while it is open.
class SourceFile {
  public:
    // Raises a FileError when the file cannot be opened.
    explicit SourceFile(const std::string& path,
                        size_t bufferSize = LineReader::kDefaultBufferSize);

    // The size in bytes when it was opened.
    std::uint64_t Size() const { return file_->Size(); }
    bool IsRegularFile() const { return file_->IsRegularFile(); }

    // The lines from the first on; further readers of the same file, for instance one a
    // thread, can be made over Bytes().
    LineReader& Lines() { return reader_; }
    SharedSource& Bytes() { return *file_; }

    void Close() { file_.reset(); }

  private:
    std::unique_ptr<SharedSource> file_;
    LineReader reader_;
};

}  // namespace platform
