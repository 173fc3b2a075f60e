// SPDX-License-Identifier: GPL-3.0-or-later
#include "user_input.h"

namespace windows_ui_test {

namespace {

// Gives input to another thread's windows: by messages posted to a window's queue, with clicks
// aimed at the middle of the client area, or by SendInput for whichever window has the focus.
LPARAM Centre(HWND control) {
    RECT client{};
    GetClientRect(control, &client);
    return MAKELPARAM(client.right / 2, client.bottom / 2);
}

}  // namespace

void PostKey(HWND window, WPARAM key) {
    PostMessageW(window, WM_KEYDOWN, key, 1);
    // Bits 30 and 31 mark a key that was down and is now released; the low word is a repeat count
    // of 1.
    PostMessageW(window, WM_KEYUP, key, 0xC0000001);
}

void PostMouseClick(HWND control) {
    PostMessageW(control, WM_MOUSEMOVE, 0, Centre(control));
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, Centre(control));
    PostMessageW(control, WM_LBUTTONUP, 0, Centre(control));
}

void PressOnTheKeyboard(WORD key) {
    INPUT strokes[2] = {};
    strokes[0].type = INPUT_KEYBOARD;
    strokes[0].ki.wVk = key;
    strokes[1] = strokes[0];
    strokes[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, strokes, sizeof(INPUT));
}

HWND FocusOf(HWND window) {
    GUITHREADINFO thread{};
    // GetGUIThreadInfo fails unless the size is set first.
    thread.cbSize = sizeof(thread);
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &thread);
    return thread.hwndFocus;
}

}  // namespace windows_ui_test
