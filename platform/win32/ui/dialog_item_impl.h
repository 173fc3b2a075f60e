// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

#include "platform/ui/dialog_item.h"

namespace platform {

// A control of a dialog's window, which the window owns.
struct DialogItem::Impl {
    HWND control;
};

}  // namespace platform
