#include "platform/posix/read_within.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/file_error.h"
#include "platform/posix/poll_with_hook.h"

namespace platform {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

size_t ReadWithin(int fd, char* buffer, size_t capacity, milliseconds timeout,
                  milliseconds hookInterval, const std::string& path, const char* endText) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // What is read is awaited right after a write, so it is rarely there yet: waiting
        // first spares a read that would only say so.
        const auto remaining = std::max(milliseconds::zero(),
                                        std::chrono::ceil<milliseconds>(deadline - Clock::now()));
        if (PollWithHook(fd, POLLIN, remaining, true, hookInterval) == 0) return 0;
        const ssize_t got = ::read(fd, buffer, capacity);
        if (got > 0) return static_cast<size_t>(got);
        if (got == 0) throw FileError(FileErrorCause::HardIO, path, 0, endText);
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            throw FileError::FromSystemError(errno, path);
    }
}

}  // namespace platform
