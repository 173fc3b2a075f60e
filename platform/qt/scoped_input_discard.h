#pragma once

#include <memory>

#include "platform/blocking_hook.h"

namespace platform {

class InputDropper;

// While it lives, the program is busy with a transfer that runs on this thread. Every wait
// of the transfer handles all pending events, so windows repaint and resize, timers run and
// the window manager's pings are answered; but user input to any of the program's windows
// (keys, shortcuts, mouse buttons and moves, wheel, touch, drops, context menus, and the
// window manager's close requests) is dropped, never held back. Whatever is still queued
// when it ends is dropped too: once the transfer is over, only input made after it counts.
class ScopedInputDiscard {
  public:
    ScopedInputDiscard();
    ~ScopedInputDiscard();
    ScopedInputDiscard(const ScopedInputDiscard&) = delete;
    ScopedInputDiscard& operator=(const ScopedInputDiscard&) = delete;

  private:
    std::unique_ptr<InputDropper> dropper_;
    ScopedBlockingHook hook_;
};

// Lets input through while it lives, even inside a ScopedInputDiscard: for a window the
// user has to answer in the middle of a transfer.
class ScopedInputAccepted {
  public:
    ScopedInputAccepted();
    ~ScopedInputAccepted();
    ScopedInputAccepted(const ScopedInputAccepted&) = delete;
    ScopedInputAccepted& operator=(const ScopedInputAccepted&) = delete;

  private:
    InputDropper* paused_;
    bool wasPaused_ = false;
};

// Handles the events queued so far, dropping the user input among them, so that a window
// about to take input gets none that was made before it appeared.
void DropQueuedInput();

}  // namespace platform
