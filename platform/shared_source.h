#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/byte_source.h"

namespace platform {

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
};

// Opens path so; raises a FileError when it cannot be opened, is a directory or is held by
// a writer.
std::unique_ptr<SharedSource> OpenSharedSource(const std::string& path);

}  // namespace platform
