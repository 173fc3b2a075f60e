#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/blocking_hook.h"

namespace platform {

// Runs ask, a call the system gives no bound of its own (a name lookup), on a thread of its
// own and waits at most timeout for its answer, calling the blocking hook every hookInterval
// meanwhile. Returns the answer, or nothing when the time passed: the thread then finishes
// on its own and its answer is dropped, so ask must own everything it uses. Raises
// std::system_error when the system has no thread to give.
template <typename Result, typename Ask>
std::optional<Result> CallWithin(Ask ask, std::chrono::milliseconds timeout,
                                 std::chrono::milliseconds hookInterval) {
    struct Pending {
        std::mutex mutex;
        std::condition_variable answered;
        std::optional<Result> result;
    };
    auto pending = std::make_shared<Pending>();
    std::thread([pending, ask = std::move(ask)] {
        Result result = ask();
        std::lock_guard<std::mutex> lock(pending->mutex);
        pending->result = std::move(result);
        pending->answered.notify_all();
    }).detach();

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock<std::mutex> lock(pending->mutex);
    while (!pending->result) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return std::nullopt;
        const auto slice =
            std::min<std::chrono::steady_clock::duration>(deadline - now, hookInterval);
        if (pending->answered.wait_for(lock, slice, [&] { return pending->result.has_value(); }))
            break;
        lock.unlock();
        CallBlockingHook();
        lock.lock();
    }
    return std::move(pending->result);
}

}  // namespace platform
