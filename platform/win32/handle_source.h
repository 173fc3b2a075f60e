// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "platform/shared_source.h"
#include "platform/win32/unique_handle.h"

namespace platform {

// A source open on a handle that shares reading and denies writing. A file is read by
// position, so that threads may share it; a pipe or character device is read as it comes.
class HandleSource : public SharedSource {
  public:
    // Takes handle, opened for reading; path names it in errors.
    HandleSource(UniqueHandle handle, std::string path);

    size_t ReadAt(std::uint64_t offset, char* buffer, size_t capacity) override;
    const std::string& Path() const override { return path_; }
    std::uint64_t Size() const override { return size_; }
    bool IsRegularFile() const override { return regular_; }
    bool IsSameFileAs(const std::string& path) const override;
    std::optional<SourceStamp> Stamp() const override;

  private:
    UniqueHandle handle_;
    std::string path_;
    std::uint64_t size_ = 0;
    bool regular_ = false;
};

}  // namespace platform
