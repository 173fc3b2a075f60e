// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>

class QFont;
class QPaintDevice;

namespace platform {

// The pixels that dialog units stand for: a horizontal unit is a quarter of the dialog
// font's average character width, a vertical unit an eighth of its character height.
struct DialogBaseUnits {
    int width;   // average character width, in pixels
    int height;  // character height, in pixels

    // The base units of font as it is drawn on device.
    static DialogBaseUnits OfFont(const QFont& font, QPaintDevice* device);

    // Each value is scaled on its own and rounded to the nearest pixel, halves away from 0.
    int ToPixelsX(int units) const;
    int ToPixelsY(int units) const;
    QRect ToPixels(const QRect& units) const;
    QSize ToPixels(const QSize& units) const;
};

}  // namespace platform
