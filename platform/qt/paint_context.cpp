// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/paint_context.h"

#include "platform/qt/icon_metrics.h"
#include "platform/qt/native_window.h"

namespace platform {

PaintContext::PaintContext(Dialog& window) : impl_(std::make_unique<Impl>(&NativeWindow(window))) {}

// Destroying the painter ends painting on the window, so this must happen before the paint event
// returns.
PaintContext::~PaintContext() = default;

void PaintContext::DrawIcon(int x, int y, const Icon& icon) {
    // The pixmap may come out smaller than the size asked for.
    impl_->painter.drawPixmap(x, y, NativeIcon(icon).pixmap(NativeLargeIconSize()));
}

}  // namespace platform
