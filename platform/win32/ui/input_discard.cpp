// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/input_discard.h"

#include "platform/blocking_hook.h"
#include "platform/win32/ui/queued_input.h"

namespace platform {

namespace {
thread_local int discardDepth = 0;
}  // namespace

// Each wait of the transfer repaints and drops input; the windows' own message loops take
// over again once it ends.
struct ScopedInputDiscard::Impl {
    ScopedBlockingHook hook{&win32_ui::RepaintDroppingInput};
};

ScopedInputDiscard::ScopedInputDiscard() : impl_(std::make_unique<Impl>()) { ++discardDepth; }

ScopedInputDiscard::~ScopedInputDiscard() {
    win32_ui::DropQueuedInput();
    --discardDepth;
}

bool win32_ui::IsDiscardingInput() { return discardDepth > 0; }

}  // namespace platform
