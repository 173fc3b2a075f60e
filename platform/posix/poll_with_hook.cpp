// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/poll_with_hook.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "platform/blocking_hook.h"
#include "platform/hooked_sleep.h"

namespace platform {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

short PollWithHook(int fd, short events, milliseconds timeout, bool callHook,
                   milliseconds hookInterval) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Rounded up, so that the wait never ends before its time.
        const auto remaining = std::max(milliseconds::zero(),
                                        std::chrono::ceil<milliseconds>(deadline - Clock::now()));
        const auto slice = callHook ? std::min(remaining, hookInterval) : remaining;
        pollfd pfd{fd, events, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(slice.count()));
        if (callHook) CallBlockingHookIfDue(hookInterval);
        if (ready > 0) return pfd.revents;
        if (ready < 0 && errno != EINTR) return POLLERR;
        // A slice that was all the time left has ended it: no further look is needed.
        if (ready == 0 && slice == remaining) return 0;
        if (remaining == milliseconds::zero()) return 0;
    }
}

void SleepWithHook(milliseconds timeout, milliseconds hookInterval) {
    // poll() ignores a negative descriptor and only waits.
    PollWithHook(-1, 0, timeout, true, hookInterval);
}

}  // namespace platform
