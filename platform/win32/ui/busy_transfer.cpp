/*
 * Keeps a depth per thread, so that nested transfers count as busy until the outermost ends.
 */
#include "platform/win32/ui/busy_transfer.h"

#include "platform/win32/ui/input_discard.h"

namespace platform::win32_ui {

namespace {
thread_local int busyDepth = 0;
}  // namespace

BusyWithTransfer::BusyWithTransfer() : hook_(&RepaintDroppingInput) { ++busyDepth; }

BusyWithTransfer::~BusyWithTransfer() {
    // Comes before the count falls, so the thread is still busy while input is dropped.
    DropQueuedInput();
    --busyDepth;
}

bool IsBusyWithTransfer() { return busyDepth > 0; }

}  // namespace platform::win32_ui
