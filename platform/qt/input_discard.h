// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ui/input_discard.h"

namespace platform {

class InputDropper;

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
