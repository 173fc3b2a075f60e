#include "platform/win32/ui/message_box.h"

#include <stdexcept>
#include <string>

#include "platform/win32/ui/input_discard.h"
#include "platform/win32/ui/wide_text.h"

namespace platform::win32_ui {

void ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                    bool warning) {
    // Without an owner, a box would leave the program's other windows open to input, and a
    // click there could start something in the middle of what is waiting for the box.
    UINT type = MB_OK | (owner != nullptr ? MB_APPLMODAL : MB_TASKMODAL);
    if (warning) type |= MB_ICONEXCLAMATION;
    DropQueuedInput();
    if (MessageBoxW(owner, Widen(text).c_str(), Widen(caption).c_str(), type) == 0) {
        const DWORD error = GetLastError();
        throw std::runtime_error("A message could not be shown (system error " +
                                 std::to_string(error) + "):\n\n" + text);
    }
}

}  // namespace platform::win32_ui
