// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/ui/dialog_item_impl.h"

namespace platform {

DialogItem::DialogItem() = default;
DialogItem::~DialogItem() = default;

void DialogItem::Enable(bool enable) {
    const HWND control = GetImpl().control;
    // A control that goes grey while it has the focus hands it on to the next one that takes
    // it, so that the keyboard still reaches the dialog.
    if (!enable && GetFocus() == control) {
        const HWND dialog = GetParent(control);
        SendMessageW(dialog, WM_NEXTDLGCTL, 0, FALSE);
    }
    EnableWindow(control, enable ? TRUE : FALSE);
}

bool DialogItem::IsEnabled() const { return IsWindowEnabled(GetImpl().control) != FALSE; }

}  // namespace platform
