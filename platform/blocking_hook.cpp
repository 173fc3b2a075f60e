// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/blocking_hook.h"

#include <utility>

namespace platform {

namespace {

// Per thread, so that transfers running side by side each wait with their own hook.
BlockingHook& InstalledHook() {
    thread_local BlockingHook hook;
    return hook;
}

std::chrono::steady_clock::time_point& LastCall() {
    thread_local std::chrono::steady_clock::time_point last;
    return last;
}

}  // namespace

void CallBlockingHook() {
    LastCall() = std::chrono::steady_clock::now();
    if (InstalledHook()) InstalledHook()();
}

void CallBlockingHookIfDue(std::chrono::milliseconds interval) {
    if (std::chrono::steady_clock::now() - LastCall() >= interval) CallBlockingHook();
}

ScopedBlockingHook::ScopedBlockingHook(BlockingHook hook)
    : previous_(std::exchange(InstalledHook(), std::move(hook))) {}

ScopedBlockingHook::~ScopedBlockingHook() { InstalledHook() = std::move(previous_); }

}  // namespace platform
