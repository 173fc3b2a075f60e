// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/bounded_lookup.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/blocking_hook.h"
#include "platform/socket_error_codes.h"

namespace platform {

namespace {

// Bounds a blocking name lookup by running it on a detached thread while the caller waits in
// slices for the answer. Both threads share one of these records: the mutex guards the result, and
// the condition variable announces it. Each holds it through a shared_ptr, so a caller that gives
// up at the deadline can return while the helper still has somewhere to store its answer.
struct PendingLookup {
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<LookupResult> result;
};

LookupResult Failed(int socketError) {
    LookupResult failed;
    failed.socketError = socketError;
    return failed;
}

}  // namespace

LookupResult LookUpWithin(std::function<LookupResult()> askNameService,
                          std::chrono::milliseconds timeout,
                          std::chrono::milliseconds hookInterval) {
    auto pending = std::make_shared<PendingLookup>();
    try {
        std::thread([pending, ask = std::move(askNameService)] {
            // Asked before the lock is taken, since holding it here would block the waiting side
            // for the whole lookup.
            const LookupResult result = ask();
            std::lock_guard<std::mutex> lock(pending->mutex);
            pending->result = result;
            pending->answered.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return Failed(wsa::kNoBuffers);
    }

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock<std::mutex> lock(pending->mutex);
    while (!pending->result) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return Failed(wsa::kTimedOut);
        // With 250 ms left and a hook interval of 100 ms, the waits last about 100, 100 and 50 ms.
        const auto slice =
            std::min<std::chrono::steady_clock::duration>(deadline - now, hookInterval);
        if (pending->answered.wait_for(lock, slice, [&] { return pending->result.has_value(); }))
            break;
        // The hook runs unlocked so that the helper can store its answer meanwhile; the loop
        // condition then sees it before the deadline is tested again.
        lock.unlock();
        CallBlockingHook();
        lock.lock();
    }
    return *pending->result;
}

}  // namespace platform
