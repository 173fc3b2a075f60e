// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/socket_wait.h"

#include <algorithm>

#include "platform/blocking_hook.h"

namespace platform {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

void Watch(SOCKET socket, bool wanted, fd_set& set) {
    FD_ZERO(&set);
    if (wanted) FD_SET(socket, &set);
}

}  // namespace

unsigned WaitForSocket(SOCKET socket, unsigned wanted, milliseconds timeout,
                       milliseconds hookInterval) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Rounded up, so that the wait never ends before its time.
        const auto remaining = std::max(milliseconds::zero(),
                                        std::chrono::ceil<milliseconds>(deadline - Clock::now()));
        const auto slice = std::min(remaining, hookInterval);
        fd_set readable, writable, failed;
        Watch(socket, (wanted & socket_ready::kReadable) != 0, readable);
        Watch(socket, (wanted & socket_ready::kWritable) != 0, writable);
        // A connect that fails shows in the exception set only, never as writable.
        Watch(socket, (wanted & socket_ready::kFailed) != 0, failed);
        timeval wait{static_cast<long>(slice.count() / 1000),
                     static_cast<long>(slice.count() % 1000 * 1000)};
        const int ready = ::select(0, &readable, &writable, &failed, &wait);
        CallBlockingHookIfDue(hookInterval);
        if (ready == SOCKET_ERROR) return socket_ready::kFailed;
        if (ready > 0) {
            return (FD_ISSET(socket, &readable) ? socket_ready::kReadable : 0) |
                   (FD_ISSET(socket, &writable) ? socket_ready::kWritable : 0) |
                   (FD_ISSET(socket, &failed) ? socket_ready::kFailed : 0);
        }
        // A slice that was all the time left has ended it: no further look is needed.
        if (slice == remaining) return 0;
    }
}

}  // namespace platform
