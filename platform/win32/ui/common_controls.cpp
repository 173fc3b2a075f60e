// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/ui/common_controls.h"

#include <windows.h>
//
#include <commctrl.h>

#include <stdexcept>

namespace platform::win32_ui {

void RequireCommonControls() {
    // The initialiser runs on the first call that gets here, and concurrent callers wait for it. A
    // refusal is remembered too: later calls raise without asking the system again.
    static const bool registered = [] {
        const INITCOMMONCONTROLSEX controls = {sizeof(controls),
                                               ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
        return InitCommonControlsEx(&controls) != FALSE;
    }();
    if (!registered) throw std::logic_error("the system's common controls could not be registered");
}

}  // namespace platform::win32_ui
