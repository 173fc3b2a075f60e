/*
 * Splits what a descriptor delivers into lines without their endings. ReadLine takes bytes from
 * the unread span between begin_ and end_, and has Refill load the next block through ReadSome
 * when that span is used up.
 */
#include "platform/posix/line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/file_error.h"

namespace platform {

// At least one byte, since a read of size zero returns 0 and would pass for the end of input.
LineReader::LineReader(int fd, std::string path, size_t bufferSize)
    : fd_(fd), path_(std::move(path)), buffer_(bufferSize > 0 ? bufferSize : 1) {}

ssize_t LineReader::ReadSome() {
    if (positional_) {
        // pread leaves the descriptor's own position alone; Refill moves offset_ on instead.
        const ssize_t got = ::pread(fd_, buffer_.data(), buffer_.size(), offset_);
        if (got >= 0 || errno != ESPIPE) return got;
        positional_ = false;  // a pipe or terminal has no positions: it is read as it comes
    }
    return ::read(fd_, buffer_.data(), buffer_.size());
}

bool LineReader::Refill() {
    for (;;) {
        const ssize_t got = ReadSome();
        if (got > 0) {
            begin_ = 0;
            end_ = static_cast<size_t>(got);
            offset_ += got;
            return true;
        }
        if (got == 0) {
            atEnd_ = true;
            return false;
        }
        if (errno != EINTR) throw FileError::FromErrno(errno, path_);
    }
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
        // Checked on the joined line, so a CR that ended the previous block is dropped too.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    }
    // True for a last line that has no LF.
    return sawAnything;
}

}  // namespace platform
