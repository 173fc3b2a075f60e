#include "platform/posix/blocking_hook.h"

#include <utility>

namespace platform {

namespace {
BlockingHook& InstalledHook() {
    static BlockingHook hook;
    return hook;
}
}  // namespace

void SetBlockingHook(BlockingHook hook) { InstalledHook() = std::move(hook); }

void CallBlockingHook() {
    if (InstalledHook()) InstalledHook()();
}

ScopedBlockingHook::ScopedBlockingHook(BlockingHook hook)
    : previous_(std::exchange(InstalledHook(), std::move(hook))) {}

ScopedBlockingHook::~ScopedBlockingHook() { InstalledHook() = std::move(previous_); }

}  // namespace platform
