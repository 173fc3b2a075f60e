// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/wait_limits.h"

namespace platform {

// A file that a stream is written to in place of a device, or standard output: written from
// its first byte, emptied only when asked, and made durable when closed. A write that has to
// wait (a pipe whose reader is slow) waits within the stall bound, calling the blocking hook.
class OutputFile {
  public:
    virtual ~OutputFile() = default;

    // Drops what a regular file held before; does nothing to anything else. Raises a
    // FileError when it cannot.
    virtual void Truncate() = 0;
    // Raises a FileError when not every byte could be written.
    virtual void Write(const char* bytes, size_t count) = 0;
    // Makes a regular file durable and closes it; standard output stays open. Raises a
    // FileError when the system could not keep what was written.
    virtual void Close() = 0;
    // Whether path names the very file this writes to, by any name or link.
    virtual bool IsSameFileAs(const std::string& path) const = 0;
};

// Opens path for writing, creating it when missing and changing nothing in it; raises a
// FileError naming path when it cannot be opened.
std::unique_ptr<OutputFile> OpenOutputFile(const std::string& path, WaitLimits limits);

// Standard output, under the name "standard output".
std::unique_ptr<OutputFile> StandardOutputFile(WaitLimits limits);

class FileError;
// Whether a write failed because the pipe's reader went away, as `head` does once it has
// its lines.
bool ReaderWentAway(const FileError& error);

}  // namespace platform
