// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/byte_source.h"

namespace platform {

// What the system tells of a file without reading it. Two equal stamps taken at two moments
// mean that nothing wrote, cut or grew the file between them, as far as the system's clocks
// can tell; the identity holds the file system and the file's number on it.
struct SourceStamp {
    std::uint64_t size = 0;
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    // The last change of contents and of the file's record, in the system's own units.
    std::int64_t modified = 0;
    std::int64_t changed = 0;

    bool operator==(const SourceStamp& other) const {
        return size == other.size && volume == other.volume && file == other.file &&
               modified == other.modified && changed == other.changed;
    }
    bool operator!=(const SourceStamp& other) const { return !(*this == other); }
};

// A source file as the system opened it for a transfer: shared with other readers, denied
// to writers while it is open, from its first byte.
class SharedSource : public ByteSource {
  public:
    // The size in bytes when it was opened.
    virtual std::uint64_t Size() const = 0;
    // Whether it is a regular file, which can be read again from any position.
    virtual bool IsRegularFile() const = 0;
    // Whether path names this very file, by any name or link.
    virtual bool IsSameFileAs(const std::string& path) const = 0;
    // The file's stamp now; none for a pipe or device, whose bytes are read only once. A
    // failure to look raises a FileError.
    virtual std::optional<SourceStamp> Stamp() const = 0;
};

// Opens path so; raises a FileError when it cannot be opened, is a directory or is held by
// a writer.
std::unique_ptr<SharedSource> OpenSharedSource(const std::string& path);

}  // namespace platform
