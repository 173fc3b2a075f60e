// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/line_reader.h"

#include <cstring>

namespace platform {

// Serves lines from a fixed buffer that Refill() reloads at offset_ once it is used up, while
// ReadLine joins the pieces of a line that spans reloads. A size of 0 becomes 1, as an empty read
// would pass for the end of input.
LineReader::LineReader(ByteSource& source, size_t bufferSize)
    : source_(source), buffer_(bufferSize > 0 ? bufferSize : 1) {}

bool LineReader::Refill() {
    const size_t got = source_.ReadAt(offset_, buffer_.data(), buffer_.size());
    if (got == 0) {
        atEnd_ = true;
        return false;
    }
    begin_ = 0;
    end_ = got;
    offset_ += got;
    return true;
}

bool LineReader::ReadLine(std::string& line) {
    line.clear();
    bool sawAnything = false;
    for (;;) {
        if (begin_ == end_ && (atEnd_ || !Refill())) break;
        sawAnything = true;
        const char* start = buffer_.data() + begin_;
        const size_t available = end_ - begin_;
        const void* lf = std::memchr(start, '\n', available);
        if (lf == nullptr) {
            line.append(start, available);
            begin_ = end_;
            continue;
        }
        const size_t length = static_cast<size_t>(static_cast<const char*>(lf) - start);
        line.append(start, length);
        begin_ += length + 1;
        // Tested on the joined line, not the buffer, so a CR that ended the previous buffer is
        // dropped too.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    }
    return sawAnything;
}

}  // namespace platform
