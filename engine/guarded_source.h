// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/shared_source.h"

namespace engine {

// The source is no longer the file that was checked or opened: another program wrote, cut or
// grew it. Whatever part of the stream had gone out is part of an image that was never
// checked, so the end of the stream must not follow.
class SourceChanged : public std::runtime_error {
  public:
    explicit SourceChanged(const std::string& path);
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

// One transfer's reads of a shared source, held to the file as it was when expected was
// taken: after every read the file's stamp must still be expected, and the end must come at
// expected's size, not before, not after. Otherwise the read raises SourceChanged, so that
// the line it would complete, and the terminator, never go out. Without a stamp (a pipe) the
// reads pass unchanged.
class GuardedSource : public platform::ByteSource {
  public:
    GuardedSource(platform::SharedSource& source, std::optional<platform::SourceStamp> expected)
        : source_(source), expected_(expected) {}

    size_t ReadAt(std::uint64_t offset, char* buffer, size_t capacity) override;
    const std::string& Path() const override { return source_.Path(); }

  private:
    platform::SharedSource& source_;
    std::optional<platform::SourceStamp> expected_;
};

}  // namespace engine
