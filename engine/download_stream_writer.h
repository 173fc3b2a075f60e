// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "engine/destination_stream.h"
#include "engine/file_kind.h"

namespace engine {

// Frames a download for the device: header, for Flash the fixed S0 record, every source
// line closed by CR LF, and the terminator. File errors from the stream pass through.
class DownloadStreamWriter {
  public:
    DownloadStreamWriter(DestinationStream& stream, FileKind kind);

    // The kind's header with its zero byte; flushed for Flash only.
    void WriteHeader();
    // Flash only: the S0 record, flushed.
    void WriteS0Record();
    // The line's bytes and CR LF in one write, flushed. The line end is appended to line
    // itself, which holds it afterwards, so that a line of any length goes out without
    // being copied.
    void WriteLine(std::string& line);
    // The terminator with its zero byte, not flushed.
    void WriteTerminator();

    FileKind Kind() const { return kind_; }

    // The bytes a stream of kind holds besides its lines (header, S0 record, terminator), and
    // what it closes each line with, for those who must know a stream's length beforehand.
    static std::uint64_t FramingBytes(FileKind kind);
    static std::uint64_t LineEndBytes();

  private:
    DestinationStream& stream_;
    FileKind kind_;
};

}  // namespace engine
