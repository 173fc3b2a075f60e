// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform::win32_ui {

// Removes, unhandled, the user input queued for this thread's windows: keys, mouse buttons,
// moves and wheel (in the client area and on the frame), touch and pen, and the window-menu
// commands that input left queued, such as a close request. What the system sends from other
// threads is handled meanwhile, as every look into the queue does.
void DropQueuedInput();

// Drops the queued input, then paints the windows that wait for it and runs the timers that
// are due: what a thread that is busy with a transfer does at each of its waits, so that its
// windows stay drawn and alive while input to them is dropped, never held back. Other
// messages posted meanwhile wait for the windows' own message loops.
void RepaintDroppingInput();

// Whether a ScopedInputDiscard lives on this thread: the program's dialogs then refuse to be
// closed, by whatever way a close request reaches them.
bool IsDiscardingInput();

}  // namespace platform::win32_ui
