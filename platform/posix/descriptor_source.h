// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "platform/posix/unique_fd.h"
#include "platform/shared_source.h"

namespace platform {

// A source open on a descriptor under a shared lock. A file is read by position with
// pread(), so that threads may share it; a pipe or terminal is read as it comes.
class DescriptorSource : public SharedSource {
  public:
    // Takes fd, opened for reading; path names it in errors.
    DescriptorSource(UniqueFd fd, std::string path);

    size_t ReadAt(std::uint64_t offset, char* buffer, size_t capacity) override;
    const std::string& Path() const override { return path_; }
    std::uint64_t Size() const override { return size_; }
    bool IsRegularFile() const override { return regular_; }
    bool IsSameFileAs(const std::string& path) const override;
    std::optional<SourceStamp> Stamp() const override;

  private:
    UniqueFd fd_;
    std::string path_;
    std::uint64_t size_ = 0;
    bool regular_ = false;
    bool positional_ = true;
};

}  // namespace platform
