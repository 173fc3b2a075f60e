// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/stream_length.h"

#include "engine/download_stream_writer.h"
#include "send/check/line_end_count.h"

namespace sender {

// Adds up source bytes and line ends, from which the length of the finished stream follows without
// building it. Take and TakeCounted feed the same totals, and Lines and StreamBytes compute from
// them on demand.
StreamLength::StreamLength(engine::FileKind kind)
    : fixedBytes_(engine::DownloadStreamWriter::FramingBytes(kind)),
      lineEndBytes_(engine::DownloadStreamWriter::LineEndBytes()) {}

void StreamLength::Take(const char* bytes, size_t count) {
    if (count == 0) return;
    sourceBytes_ += count;
    // Passing last_ lets a CR that ended the previous piece pair with an LF that begins this one.
    const check::LineEnds ends = check::CountLineEnds(bytes, count, last_);
    lineFeeds_ += ends.lineFeeds;
    crLineFeeds_ += ends.carriageReturnLineFeeds;
    last_ = bytes[count - 1];
}

void StreamLength::TakeCounted(std::uint64_t sourceBytes, std::uint64_t lineFeeds,
                               std::uint64_t crLineFeeds, char last) {
    sourceBytes_ += sourceBytes;
    lineFeeds_ += lineFeeds;
    crLineFeeds_ += crLineFeeds;
    if (sourceBytes > 0) last_ = last;
}

std::uint64_t StreamLength::Lines() const { return lineFeeds_ + (last_ != '\n' ? 1 : 0); }

std::uint64_t StreamLength::StreamBytes() const {
    // "ab\r\ncd" has 6 bytes, one LF and one CR before it: 4 bytes of content in 2 lines.
    const std::uint64_t lineContent = sourceBytes_ - lineFeeds_ - crLineFeeds_;
    return fixedBytes_ + lineContent + Lines() * lineEndBytes_;
}

}  // namespace sender
