// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPainter>
#include <QWidget>

#include "platform/ui/paint_context.h"

namespace platform {

// Painting of a dialog's window, from inside its paint event.
struct PaintContext::Impl {
    explicit Impl(QWidget* window) : painter(window) {}

    QPainter painter;
};

}  // namespace platform
