// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/file_error.h"

namespace platform {

// A file that several processes at once append whole lines to: each line goes out in one
// write at the end the file has at that moment, so that lines never mix.
class AppendFile {
  public:
    virtual ~AppendFile() = default;

    // Appends text whole; raises a FileError when the system took less than all of it (the
    // rest cannot follow in a second write: another process may have appended between).
    virtual void Append(const std::string& text) = 0;
};

// The failure of an append that the system took only written bytes of (a full disk, at
// systemError).
FileError AppendFellShort(const std::string& path, size_t written, size_t total, int systemError);

// Opens path for appending, creating it when missing; raises a FileError when it cannot.
std::unique_ptr<AppendFile> OpenAppendFile(const std::string& path);

}  // namespace platform
