#pragma once

#include <windows.h>

#include <string>

namespace platform::win32_ui {

// Shows a modal box with text as it stands, a single OK button and caption, and with the
// warning icon when warning. Owned by owner, or, when owner is null, by no window; the
// thread's windows take no input while it is up either way. Input queued before the box
// appeared is dropped, so that a key meant for the window under it cannot answer it. Returns
// when the user has closed it; raises std::runtime_error when it cannot be shown.
void ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                    bool warning);

}  // namespace platform::win32_ui
