// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

#include <memory>

#include "platform/ui/dialog.h"
#include "platform/ui/icon.h"
#include "platform/ui/window_menu.h"
#include "platform/win32/ui/modal_dialog.h"

namespace platform {

// A dialog's window while it runs modally, and the messages the system's dialog manager
// hands on to it.
struct Dialog::Impl : win32_ui::DialogProcedure {
    explicit Impl(Dialog& dialog) : dialog(dialog) {}

    bool OnInitDialog(HWND made) override;
    bool OnMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                   INT_PTR* result) override;

    Dialog& dialog;
    // Who owns the window when it runs: the parent, or what was up when the dialog was made.
    Dialog* owner = nullptr;
    // Null before the modal run and after it.
    HWND window = nullptr;
    std::unique_ptr<WindowMenu> systemMenu;
    // The icons the window shows, and the one it last handed out for dragging, kept alive
    // for as long as the system may draw them.
    Icon bigIcon;
    Icon smallIcon;
    Icon dragIcon;
    // The message being handled, for the default processing of a system command.
    LPARAM sysCommandParam = 0;
};

}  // namespace platform
