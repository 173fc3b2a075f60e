// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/file_kind.h"

namespace sender {

// The length of the download stream a source becomes, worked out from the source's bytes
// as they are read, in order and in pieces of any size. Lines are split as the line reader
// splits them: at LF, with a CR just before the LF part of the line end.
class StreamLength {
  public:
    explicit StreamLength(engine::FileKind kind);

    void Take(const char* bytes, size_t count);
    // The same for a whole source that another reader has counted the line ends of: LFs, and
    // those with a CR before; last is its last byte.
    void TakeCounted(std::uint64_t sourceBytes, std::uint64_t lineFeeds, std::uint64_t crLineFeeds,
                     char last);

    std::uint64_t SourceBytes() const { return sourceBytes_; }
    std::uint64_t Lines() const;
    // Every byte the stream holds: header, S0 record, lines with their line ends, terminator.
    std::uint64_t StreamBytes() const;

  private:
    std::uint64_t fixedBytes_;    // what the stream holds around the lines
    std::uint64_t lineEndBytes_;  // what the stream closes each line with
    std::uint64_t sourceBytes_ = 0;
    std::uint64_t lineFeeds_ = 0;
    std::uint64_t crLineFeeds_ = 0;
    char last_ = '\n';
};

}  // namespace sender
