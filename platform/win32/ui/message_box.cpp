// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/message_box.h"

#include <windows.h>

#include <stdexcept>
#include <string>

#include "platform/ui/dialog.h"
#include "platform/win32/ui/dialog_impl.h"
#include "platform/win32/ui/queued_input.h"
#include "platform/win32/ui/wide_text.h"

namespace platform {

void ShowMessageBox(Dialog* owner, const std::string& text, const std::string& caption,
                    MessageIcon icon) {
    const HWND ownerWindow = owner != nullptr ? owner->GetImpl().window : nullptr;
    // Without an owner, a box would leave the program's other windows open to input, and a
    // click there could start something in the middle of what is waiting for the box: the
    // task-modal box disables them while it is up, owning none of them.
    UINT type = MB_OK | (ownerWindow != nullptr ? MB_APPLMODAL : MB_TASKMODAL);
    if (icon == MessageIcon::Warning) type |= MB_ICONEXCLAMATION;
    win32_ui::DropQueuedInput();
    if (MessageBoxW(ownerWindow, win32_ui::Widen(text).c_str(), win32_ui::Widen(caption).c_str(),
                    type) == 0) {
        const DWORD error = GetLastError();
        throw std::runtime_error("A message could not be shown (system error " +
                                 std::to_string(error) + "):\n\n" + text);
    }
}

}  // namespace platform
