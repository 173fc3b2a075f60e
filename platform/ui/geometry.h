// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// A size in pixels.
struct Size {
    int width = 0;
    int height = 0;
};

// A rectangle in pixels; right and bottom lie just outside it.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

}  // namespace platform
