// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

namespace platform {

// While it lives, the program is busy with a transfer that runs on this thread. Every wait
// of the transfer (through the blocking hook) handles the pending events, so windows repaint
// and resize, timers run and the system's pings are answered; but user input to any of the
// program's windows (keys, shortcuts, mouse buttons and moves, wheel, touch, drops, context
// menus, and the window manager's close requests) is dropped, never held back. Whatever is
// still queued when it ends is dropped too: once the transfer is over, only input made after
// it counts. A message box shown meanwhile still takes input.
class ScopedInputDiscard {
  public:
    // The half's own state.
    struct Impl;

    ScopedInputDiscard();
    ~ScopedInputDiscard();
    ScopedInputDiscard(const ScopedInputDiscard&) = delete;
    ScopedInputDiscard& operator=(const ScopedInputDiscard&) = delete;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
