// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

namespace platform::win32_ui {

// Where a modal dialog's window messages go.
class DialogProcedure {
  public:
    virtual ~DialogProcedure() = default;

    // The dialog's window has been made from its template, controls and all, and is about to
    // be shown. Returns whether the system is to put the focus on the first control with a
    // tab stop.
    virtual bool OnInitDialog(HWND window) = 0;
    // Any later message. Returns false to leave it to the system's default processing;
    // otherwise *result is what the dialog procedure returns for it.
    virtual bool OnMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                           INT_PTR* result) = 0;
};

// Makes dialog template templateId of the program's resources into a window owned by owner
// (or by no window), runs it modally through the system's dialog manager with its messages
// going to procedure, and returns what EndDialog was given. Raises std::runtime_error when
// the template cannot be made into a window. An exception that leaves procedure ends the
// run at once and is raised here, so that it never unwinds through the system.
INT_PTR RunModalDialog(int templateId, HWND owner, DialogProcedure& procedure);

}  // namespace platform::win32_ui
