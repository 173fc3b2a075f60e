#include "platform/posix/blocking_hook.h"

#include <utility>

namespace platform {

namespace {
// Per thread, so that transfers running side by side each wait with their own hook.
BlockingHook& InstalledHook() {
    thread_local BlockingHook hook;
    return hook;
}
}  // namespace

void CallBlockingHook() {
    if (InstalledHook()) InstalledHook()();
}

ScopedBlockingHook::ScopedBlockingHook(BlockingHook hook)
    : previous_(std::exchange(InstalledHook(), std::move(hook))) {}

ScopedBlockingHook::~ScopedBlockingHook() { InstalledHook() = std::move(previous_); }

}  // namespace platform
