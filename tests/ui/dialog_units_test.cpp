// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/dialog_units.h"

#include <gtest/gtest.h>

namespace {

struct UnitsCase {
    platform::DialogBaseUnits units;
    QRect dialogUnits;
    QRect pixels;
};

TEST(DialogBaseUnits, ScaleEachValueByAQuarterOfTheWidthAndAnEighthOfTheHeightRounded) {
    const std::vector<UnitsCase> cases = {
        // The classic 6 by 13: halves round up, 221 * 6 / 4 = 331.5 gives 332.
        {{6, 13}, {221, 47, 50, 14}, {332, 76, 75, 23}},
        {{6, 13}, {0, 0, 278, 109}, {0, 0, 417, 177}},
        {{6, 13}, {15, 88, 183, 14}, {23, 143, 275, 23}},
        // A larger font: 386.75, 88.125, 87.5 and 26.25.
        {{7, 15}, {221, 47, 50, 14}, {387, 88, 88, 26}},
        {{8, 16}, {221, 47, 50, 14}, {442, 94, 100, 28}},
        // Halves round away from zero on both sides of it.
        {{6, 13}, {-3, -4, 1, 4}, {-5, -7, 2, 7}},
    };
    for (const UnitsCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.units.width) + "x" + std::to_string(c.units.height));
        EXPECT_EQ(c.units.ToPixels(c.dialogUnits), c.pixels);
        EXPECT_EQ(c.units.ToPixels(c.dialogUnits.size()), c.pixels.size());
    }
}

}  // namespace
