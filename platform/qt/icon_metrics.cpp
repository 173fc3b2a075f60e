#include "platform/qt/icon_metrics.h"

#include <QApplication>
#include <QStyle>

namespace platform {

QSize LargeIconSize() {
    const int side = QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize);
    return {side, side};
}

QSize SmallIconSize() {
    const int side = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    return {side, side};
}

}  // namespace platform
