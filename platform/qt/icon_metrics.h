// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>

namespace platform {

// The size of a window's big icon, as the style draws it.
QSize NativeLargeIconSize();
// The size of a window's small icon.
QSize NativeSmallIconSize();

}  // namespace platform
