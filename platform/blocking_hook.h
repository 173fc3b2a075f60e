// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>

namespace platform {

// A function called at least every hookInterval while a name lookup, a connect, a send, a
// device write or a drain waits: the user interface repaints from it, a sender that is
// told to stop raises from it, and the exception leaves the wait with everything it opened
// released. It must not start another transfer. Each thread has its own; none by default.
using BlockingHook = std::function<void()>;

void CallBlockingHook();
// Calls the hook when this thread last called it interval ago or longer. Waits that end
// early, one after another, still add up to a wait that must keep the window alive.
void CallBlockingHookIfDue(std::chrono::milliseconds interval);

// Installs a hook on this thread for the lifetime of the object and puts the previous one
// back.
class ScopedBlockingHook {
  public:
    explicit ScopedBlockingHook(BlockingHook hook);
    ~ScopedBlockingHook();
    ScopedBlockingHook(const ScopedBlockingHook&) = delete;
    ScopedBlockingHook& operator=(const ScopedBlockingHook&) = delete;

  private:
    BlockingHook previous_;
};

}  // namespace platform
