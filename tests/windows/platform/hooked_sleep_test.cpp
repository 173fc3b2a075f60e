// SPDX-License-Identifier: GPL-3.0-or-later
// Waiting on Windows: a sleep lasts its time and keeps the blocking hook called meanwhile.
#include <windows.h>
//
#include <gtest/gtest.h>

#include <chrono>

#include "platform/blocking_hook.h"
#include "platform/hooked_sleep.h"
#include "platform/precise_timers.h"

namespace {

using std::chrono::milliseconds;

TEST(HookedSleep, LastsItsTimeAndCallsTheHookAtLeastEveryInterval) {
    platform::AskForPreciseTimers();
    int calls = 0;
    // The hook counts into a local by reference, so calls must be declared before it and outlive
    // it.
    platform::ScopedBlockingHook hook([&] { ++calls; });
    const auto start = std::chrono::steady_clock::now();
    platform::SleepWithHook(milliseconds(300), milliseconds(30));
    const auto slept = std::chrono::steady_clock::now() - start;
    EXPECT_GE(slept, milliseconds(300));
    EXPECT_LT(slept, milliseconds(3000));
    // 300 ms in steps of 30 ms makes about 10 calls; asking for 8 leaves room for steps that
    // overrun.
    EXPECT_GE(calls, 8);
}

TEST(HookedSleep, AWindowMessageDoesNotEndTheSleepEarly) {
    MSG message;
    ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // gives this thread its queue
    // The message is already queued when the sleep starts, so a wait that wakes for messages must
    // go back to waiting for the rest of the 200 ms.
    ASSERT_TRUE(::PostThreadMessageW(::GetCurrentThreadId(), WM_USER, 0, 0));
    const auto start = std::chrono::steady_clock::now();
    platform::SleepWithHook(milliseconds(200), milliseconds(50));
    EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(200));
    // The filter admits WM_USER alone, and PM_REMOVE leaves the thread's queue without it for
    // later tests.
    EXPECT_TRUE(::PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_REMOVE))
        << "the waiting took the message away";
}

}  // namespace
