// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

#include "platform/ui/paint_context.h"

namespace platform {

// One painting of a window, between BeginPaint and EndPaint.
struct PaintContext::Impl {
    HWND window;
    PAINTSTRUCT paint;
    HDC dc;
};

}  // namespace platform
