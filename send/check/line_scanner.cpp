// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/check/line_scanner.h"

#include <vector>

namespace check {

namespace {

// Moves the unfinished line [begin, end) to the front of the buffer and makes room after it.
// Returns whether it dropped anything.
bool MakeRoom(std::vector<char>& buffer, std::size_t& begin, std::size_t& end, bool keepWhole) {
    if (begin > 0) {
        std::memmove(buffer.data(), buffer.data() + begin, end - begin);
        end -= begin;
        begin = 0;
    }
    if (end < buffer.size()) return false;
    const FullBuffer next = WhenFull(buffer.size(), keepWhole);
    buffer.resize(next.size);
    if (next.drop) end = 0;
    return next.drop;
}

}  // namespace

std::size_t ReadFully(platform::ByteSource& source, std::uint64_t offset, char* into,
                      std::size_t count) {
    std::size_t filled = 0;
    while (filled < count) {
        const std::size_t got = source.ReadAt(offset + filled, into + filled, count - filled);
        if (got == 0) break;
        filled += got;
    }
    return filled;
}

ScanTotals ScanLines(platform::ByteSource& source, std::size_t bufferSize, LineSink& sink) {
    std::vector<char> buffer(bufferSize > 0 ? bufferSize : 1);
    std::size_t begin = 0;  // the unfinished line starts here
    std::size_t end = 0;    // and what has been read ends here
    bool dropped = false;   // some of the unfinished line is gone
    bool atEnd = false;
    ScanTotals totals;
    for (;;) {
        const char* text = buffer.data() + begin;
        const std::size_t done =
            SplitLines(text, end - begin, [&](const char* line, std::size_t length) {
                sink.Line(line, length, ++totals.lines);
                ++totals.lineFeeds;
                if (line[length] == '\r') ++totals.crLineFeeds;
                dropped = false;
            });
        begin += done;
        if (atEnd) break;
        dropped = MakeRoom(buffer, begin, end, sink.WantsLines()) || dropped;
        const std::size_t room = buffer.size() - end;
        const std::size_t got = ReadFully(source, totals.bytes, buffer.data() + end, room);
        if (got > 0) sink.Bytes(buffer.data() + end, got);
        totals.bytes += got;
        end += got;
        atEnd = got < room;
    }
    if (begin < end || dropped) sink.Line(buffer.data() + begin, end - begin, ++totals.lines);
    return totals;
}

}  // namespace check
