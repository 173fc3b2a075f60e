// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

namespace windows_ui_test {

// Input as it reaches a program's thread, for tests that give it from a thread of their own.

// Queues a key press and release for window, as the system queues them for the focus.
void PostKey(HWND window, WPARAM key);
// Queues a click of the left mouse button in the middle of control.
void PostMouseClick(HWND control);
// Presses and releases key on the system's keyboard, for whichever window has the focus.
void PressOnTheKeyboard(WORD key);
// The window that keyboard input of window's thread goes to now, or null.
HWND FocusOf(HWND window);

}  // namespace windows_ui_test
