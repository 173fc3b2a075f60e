#pragma once

#include "platform/blocking_hook.h"

namespace platform::win32_ui {

// While it lives, this thread is busy with a transfer that runs on it: each of the
// transfer's waits repaints the windows and drops the input queued for them, and the
// program's dialogs refuse to be closed. When it ends, the input still queued is dropped
// too: once the transfer is over, only input made after it counts.
class BusyWithTransfer {
  public:
    BusyWithTransfer();
    ~BusyWithTransfer();
    BusyWithTransfer(const BusyWithTransfer&) = delete;
    BusyWithTransfer& operator=(const BusyWithTransfer&) = delete;

  private:
    ScopedBlockingHook hook_;
};

// Whether this thread is busy with a transfer.
bool IsBusyWithTransfer();

}  // namespace platform::win32_ui
