// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The bytes of an open source, read by position so that several readers may share one
// opened file, each from its own thread.
class ByteSource {
  public:
    virtual ~ByteSource() = default;

    // Reads up to capacity bytes from offset into buffer and returns how many it read; 0 at
    // the end. A source without positions, such as a pipe, ignores offset and yields what
    // comes next. A read failure raises a FileError.
    virtual size_t ReadAt(std::uint64_t offset, char* buffer, size_t capacity) = 0;

    // The name the source was opened by, for errors.
    virtual const std::string& Path() const = 0;
};

}  // namespace platform
