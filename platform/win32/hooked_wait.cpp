// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/hooked_wait.h"

#include <algorithm>

#include "platform/blocking_hook.h"
#include "platform/hooked_sleep.h"

namespace platform {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

WaitResult WaitWithHook(HANDLE handle, milliseconds timeout, milliseconds hookInterval) {
    const auto deadline = Clock::now() + timeout;
    const DWORD count = handle != nullptr ? 1 : 0;
    for (;;) {
        // Rounded up, so that the wait never ends before its time.
        const auto remaining = std::max(milliseconds::zero(),
                                        std::chrono::ceil<milliseconds>(deadline - Clock::now()));
        const auto slice = std::min(remaining, hookInterval);
        // Without MWMO_INPUTAVAILABLE only messages that came since the queue was last
        // looked at end the wait: a hook that leaves them queued does not make this spin.
        const DWORD woke = ::MsgWaitForMultipleObjects(
            count, &handle, FALSE, static_cast<DWORD>(slice.count()), QS_ALLINPUT);
        const DWORD error = ::GetLastError();
        CallBlockingHookIfDue(hookInterval);
        if (count == 1 && woke == WAIT_OBJECT_0) return WaitResult::Signalled;
        if (woke == WAIT_FAILED) {
            ::SetLastError(error);
            return WaitResult::Failed;
        }
        // A slice that was all the time left has ended it: no further look is needed.
        if (woke == WAIT_TIMEOUT && slice == remaining) return WaitResult::TimedOut;
        if (remaining == milliseconds::zero()) return WaitResult::TimedOut;
    }
}

void SleepWithHook(milliseconds timeout, milliseconds hookInterval) {
    WaitWithHook(nullptr, timeout, hookInterval);
}

}  // namespace platform
