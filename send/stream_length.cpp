#include "send/stream_length.h"

#include <fcntl.h>

#include <cstring>
#include <string>

#include "engine/destination_stream.h"
#include "engine/download_stream_writer.h"
#include "engine/source_sender.h"
#include "platform/posix/file_error.h"
#include "platform/posix/line_reader.h"
#include "platform/posix/unique_fd.h"

namespace sender {

namespace {

// Counts what the framing writes, so that its lengths come from the framing itself.
class CountingSink : public engine::DestinationStream {
  public:
    void Write(const char*, size_t count) override { bytes += count; }
    void Flush() override {}
    void Close() override {}
    std::uint64_t bytes = 0;
};

class NoObserver : public engine::LineObserver {
  public:
    void LineSent(std::uint64_t, std::uint64_t) override {}
};

// The stream of a source without lines.
std::uint64_t FixedBytes(engine::FileKind kind) {
    const char* const empty = "/dev/null";
    platform::UniqueFd fd(::open(empty, O_RDONLY | O_CLOEXEC));
    if (!fd) throw platform::FileError::FromErrno(errno, empty);
    platform::LineReader noLines(fd.Get(), empty);
    CountingSink sink;
    engine::DownloadStreamWriter writer(sink, kind);
    NoObserver observer;
    writer.WriteHeader();
    engine::SendAfterHeader(writer, noLines, observer);
    return sink.bytes;
}

std::uint64_t LineEndBytes(engine::FileKind kind) {
    CountingSink sink;
    std::string line;
    engine::DownloadStreamWriter(sink, kind).WriteLine(line);
    return sink.bytes;
}

}  // namespace

StreamLength::StreamLength(engine::FileKind kind)
    : fixedBytes_(FixedBytes(kind)), lineEndBytes_(LineEndBytes(kind)) {}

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
