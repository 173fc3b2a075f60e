// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

#include "platform/ui/window_menu.h"

namespace platform {

// A window's system menu, as the system keeps it for the window.
struct WindowMenu::Impl {
    HMENU menu;
};

}  // namespace platform
