#pragma once

#include <functional>

namespace platform {

// A function the user interface installs, called at least every hookInterval while a
// name lookup, a connect or a send waits, so the window can repaint. It must not start
// another transfer. None is installed by default.
using BlockingHook = std::function<void()>;

void SetBlockingHook(BlockingHook hook);
void CallBlockingHook();

// Installs a hook for the lifetime of the object and puts the previous one back.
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
