#include "send/stream_length.h"

#include <cstring>

#include "engine/download_stream_writer.h"

namespace sender {

StreamLength::StreamLength(engine::FileKind kind)
    : fixedBytes_(engine::DownloadStreamWriter::FramingBytes(kind)),
      lineEndBytes_(engine::DownloadStreamWriter::LineEndBytes()) {}

void StreamLength::Take(const char* bytes, size_t count) {
    if (count == 0) return;
    sourceBytes_ += count;
    const char* const end = bytes + count;
    char before = last_;
    for (const char* at = bytes; at < end;) {
        const void* found = std::memchr(at, '\n', static_cast<size_t>(end - at));
        if (found == nullptr) break;
        const char* lf = static_cast<const char*>(found);
        ++lineFeeds_;
        if ((lf > bytes ? lf[-1] : before) == '\r') ++crLineFeeds_;
        at = lf + 1;
    }
    last_ = end[-1];
}

std::uint64_t StreamLength::Lines() const { return lineFeeds_ + (last_ != '\n' ? 1 : 0); }

std::uint64_t StreamLength::StreamBytes() const {
    const std::uint64_t lineContent = sourceBytes_ - lineFeeds_ - crLineFeeds_;
    return fixedBytes_ + lineContent + Lines() * lineEndBytes_;
}

}  // namespace sender
