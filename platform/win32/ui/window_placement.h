// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

namespace platform::win32_ui {

// Places a dialog where its user looks for it: centred on its owner when it has a visible one
// that is not minimized, else on the work area of the monitor it is on; kept inside that work
// area either way.
void CentreWindow(HWND window);

// Opens the window menu of window at the screen point, with its items enabled as the window's
// state allows, and sends the chosen command to window as the title bar's menu would.
void PopUpWindowMenu(HWND window, POINT at);

}  // namespace platform::win32_ui
