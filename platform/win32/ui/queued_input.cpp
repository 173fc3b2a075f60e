// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/ui/queued_input.h"

#include <windows.h>

namespace platform::win32_ui {

namespace {

struct MessageRange {
    UINT first;
    UINT last;
};

// The messages that carry user input, by number, since the headers' own range constants
// depend on the Windows version built for.
constexpr MessageRange kInputMessages[] = {
    {0x00A0, 0x00AD},  // frame mouse: WM_NCMOUSEMOVE to WM_NCXBUTTONDBLCLK
    {0x0100, 0x0109},  // keyboard: WM_KEYDOWN to WM_UNICHAR
    {0x0119, 0x0119},  // WM_GESTURE
    {0x0200, 0x020E},  // client mouse: WM_MOUSEMOVE to WM_MOUSEHWHEEL
    {0x0240, 0x024F},  // WM_TOUCH and the pointer messages of touch and pen
    {WM_SYSCOMMAND, WM_SYSCOMMAND},
};

// Bounds on one look, so that a window whose painting does not validate it, or a flood of
// messages, cannot hold the waiting thread.
constexpr int kMostHandledAtOnce = 64;
constexpr int kMostInputAtOnce = 100'000;

// Handles at most kMostHandledAtOnce of the messages first..last that are queued now.
void Handle(UINT first, UINT last) {
    MSG message;
    for (int handled = 0;
         handled < kMostHandledAtOnce && PeekMessageW(&message, nullptr, first, last, PM_REMOVE);
         ++handled) {
        DispatchMessageW(&message);
    }
}

}  // namespace

void DropQueuedInput() {
    MSG message;
    for (const MessageRange& range : kInputMessages) {
        for (int dropped = 0; dropped < kMostInputAtOnce &&
                              PeekMessageW(&message, nullptr, range.first, range.last, PM_REMOVE);
             ++dropped) {
        }
    }
}

void RepaintDroppingInput() {
    DropQueuedInput();
    Handle(WM_PAINT, WM_PAINT);
    // Timers drive what controls animate, such as a themed progress bar's fill.
    Handle(WM_TIMER, WM_TIMER);
}

}  // namespace platform::win32_ui
