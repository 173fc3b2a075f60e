// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/append_file.h"

namespace sender {

// The file --log appends to, one line per target. Each line goes out in a single append, so
// that lines from several processes at once never mix.
class TransferLog {
  public:
    // Opens path for appending, creating it; raises a FileError when it cannot.
    explicit TransferLog(const std::string& path) : file_(platform::OpenAppendFile(path)) {}

    // Appends line, which must end with its line end, whole; raises a FileError when the
    // system took less than all of it.
    void Append(const std::string& line) { file_->Append(line); }

  private:
    std::unique_ptr<platform::AppendFile> file_;
};

// The time as UTC in ISO 8601 with milliseconds, such as "2026-01-31T12:34:56.789Z".
std::string UtcTimestamp(std::chrono::system_clock::time_point time);

}  // namespace sender
