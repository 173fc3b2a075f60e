// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/icon_metrics.h"

#include <QApplication>
#include <QStyle>

#include "platform/ui/icon.h"

namespace platform {

// The style gives a single length, used for both sides. It is asked on each call, so a change of
// style takes effect at once.
QSize NativeLargeIconSize() {
    const int side = QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize);
    return {side, side};
}

QSize NativeSmallIconSize() {
    const int side = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    return {side, side};
}

// The same size in the portable type.
Size LargeIconSize() {
    const QSize size = NativeLargeIconSize();
    return {size.width(), size.height()};
}

}  // namespace platform
