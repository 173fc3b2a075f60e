// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_kind.h"

namespace bench {

// The download stream of a source file, framed here independently of the engine, kept in
// memory with the boundaries of the writes the format prescribes: the header, the S0
// record, one write per line with its CR LF, the terminator.
class FramedStream {
  public:
    static FramedStream FromFile(const std::string& path, engine::FileKind kind);

    const std::string& Bytes() const { return bytes_; }
    std::size_t WriteCount() const { return writeEnds_.size(); }
    std::string_view WriteAt(std::size_t index) const;

  private:
    void Append(std::string_view piece);

    std::string bytes_;
    std::vector<std::size_t> writeEnds_;
};

}  // namespace bench
