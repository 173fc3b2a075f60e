// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/ui/dialog_item.h"

namespace platform {

// A bound control's widget, which belongs to the dialog's window; null once that is gone.
struct DialogItem::Impl {
    QPointer<QWidget> widget;
};

}  // namespace platform
