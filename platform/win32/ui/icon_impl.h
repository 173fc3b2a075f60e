// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ui/icon.h"
#include "platform/win32/ui/icon_handle.h"

namespace platform {

// The images of one icon group at the sizes the system asks for: the large one for the
// window switcher, the minimized window and dragging, the small one for the caption and the
// task button.
struct Icon::Impl {
    win32_ui::IconHandle largeImage;
    win32_ui::IconHandle smallImage;
};

}  // namespace platform
