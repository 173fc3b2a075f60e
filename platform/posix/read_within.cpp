// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/read_within.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/blocking_hook.h"
#include "platform/file_error.h"
#include "platform/posix/interruption_event.h"
#include "platform/posix/poll_with_hook.h"

namespace platform {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// Rounded up, so that a wait never ends before its time.
milliseconds Remaining(Clock::time_point deadline) {
    return std::max(milliseconds::zero(), std::chrono::ceil<milliseconds>(deadline - Clock::now()));
}

// Waits for fd to have input within timeout. Where a program watches for requests to stop,
// the wait blocks on the input and on that request alone, with no periodic wake-up: the
// hook is called once a request has come, and raises. A hook that does not raise is one to
// be called every interval, as it is where nothing watches.
short PollForInput(int fd, milliseconds timeout, milliseconds hookInterval) {
    const int event = InterruptionEvent();
    if (event < 0) return PollWithHook(fd, POLLIN, timeout, true, hookInterval);
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const milliseconds remaining = Remaining(deadline);
        pollfd fds[2] = {{fd, POLLIN, 0}, {event, POLLIN, 0}};
        const int ready = ::poll(fds, 2, static_cast<int>(remaining.count()));
        if (ready < 0 && errno != EINTR) return POLLERR;
        if (ready > 0 && fds[0].revents != 0) return fds[0].revents;
        if (ready > 0) {
            CallBlockingHook();
            return PollWithHook(fd, POLLIN, Remaining(deadline), true, hookInterval);
        }
        if (ready == 0 && remaining == milliseconds::zero()) return 0;
    }
}

}  // namespace

size_t ReadWithin(int fd, char* buffer, size_t capacity, milliseconds timeout,
                  milliseconds hookInterval, const std::string& path, const char* endText) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // What is read is awaited right after a write, so it is rarely there yet: waiting
        // first spares a read that would only say so.
        if (PollForInput(fd, Remaining(deadline), hookInterval) == 0) return 0;
        const ssize_t got = ::read(fd, buffer, capacity);
        if (got > 0) return static_cast<size_t>(got);
        if (got == 0) throw FileError(FileErrorCause::HardIO, path, 0, endText);
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            throw FileError::FromSystemError(errno, path);
    }
}

}  // namespace platform
