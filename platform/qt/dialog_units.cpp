// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/dialog_units.h"

#include <QFont>
#include <QFontMetrics>
#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

// Converts dialog units to pixels with integer arithmetic: OfFont measures the base units, and the
// ToPixels functions scale each value through one rounding helper.
int ScaleRounded(int value, int numerator, int denominator) {
    // Widened first, so that the product of two ints cannot overflow.
    const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    const std::int64_t half = denominator / 2;
    // Rounds the magnitude and restores the sign afterwards: -3 * 6 / 4 is -4.5, (18 + 2) / 4
    // gives 5, so the result is -5.
    const std::int64_t magnitude = ((product < 0 ? -product : product) + half) / denominator;
    return static_cast<int>(product < 0 ? -magnitude : magnitude);
}

}  // namespace

DialogBaseUnits DialogBaseUnits::OfFont(const QFont& font, QPaintDevice* device) {
    const QFontMetrics metrics(font, device);
    // At least 1, so that a font reporting no size does not collapse the whole layout to zero.
    return {std::max(1, metrics.averageCharWidth()), std::max(1, metrics.height())};
}

int DialogBaseUnits::ToPixelsX(int units) const { return ScaleRounded(units, width, 4); }

int DialogBaseUnits::ToPixelsY(int units) const { return ScaleRounded(units, height, 8); }

QRect DialogBaseUnits::ToPixels(const QRect& units) const {
    return {ToPixelsX(units.x()), ToPixelsY(units.y()), ToPixelsX(units.width()),
            ToPixelsY(units.height())};
}

QSize DialogBaseUnits::ToPixels(const QSize& units) const {
    return {ToPixelsX(units.width()), ToPixelsY(units.height())};
}

}  // namespace platform
