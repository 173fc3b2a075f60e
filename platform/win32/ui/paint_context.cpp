// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/paint_context.h"

#include "platform/ui/dialog.h"
#include "platform/ui/icon.h"
#include "platform/win32/ui/dialog_impl.h"
#include "platform/win32/ui/icon_impl.h"
#include "platform/win32/ui/paint_context_impl.h"

namespace platform {

// The handler of a paint message makes one of these and keeps it while drawing. A failed
// BeginPaint leaves dc null, and both DrawIcon and the destructor then do nothing.
PaintContext::PaintContext(Dialog& window) : impl_(std::make_unique<Impl>()) {
    impl_->window = window.GetImpl().window;
    impl_->dc = BeginPaint(impl_->window, &impl_->paint);
}

PaintContext::~PaintContext() {
    if (impl_->dc != nullptr) EndPaint(impl_->window, &impl_->paint);
}

// The leading :: below is needed, since the member's own name hides the system function.
void PaintContext::DrawIcon(int x, int y, const Icon& icon) {
    if (impl_->dc != nullptr && !icon.IsNull())
        ::DrawIcon(impl_->dc, x, y, icon.GetImpl()->largeImage.Get());
}

}  // namespace platform
