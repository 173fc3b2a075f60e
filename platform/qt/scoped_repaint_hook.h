#pragma once

#include "platform/posix/blocking_hook.h"

namespace platform {

// While it lives, the waits of a transfer process pending events except user input: windows
// repaint and timers run, but no key, click or close request reaches a window until the
// transfer has returned.
class ScopedRepaintHook {
  public:
    ScopedRepaintHook();

  private:
    ScopedBlockingHook hook_;
};

}  // namespace platform
