// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

#include <string>

#include "window_script.h"

namespace windows_ui_test {

// The main dialog's windows, found by control id as a test reaches them.
struct MainWindows {
    explicit MainWindows(HWND dialog);

    HWND dialog;
    HWND done;
    HWND go;
    HWND pick;
    HWND file;
    HWND target;
    HWND progress;
};

// The main dialog, once it is up; null when it did not come.
HWND WaitForMainDialog(const WindowScript& script);

// Whether window is a message box: a dialog with the text control boxes have.
bool IsMessageBox(HWND window);
HWND WaitForMessageBox(const WindowScript& script);

// What a user sees of a message box.
struct SeenBox {
    std::string caption;
    std::string text;
    HWND owner = nullptr;
    bool hasIcon = false;
    bool okOnly = false;  // a single button, OK
};
SeenBox Look(HWND box);

// A control's text in UTF-8, and setting it, as a program would.
std::string TextOfControl(HWND control);
void SetTextOfControl(HWND control, const std::string& text);

bool Enabled(HWND window);

}  // namespace windows_ui_test
