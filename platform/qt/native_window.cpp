// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/native_window.h"

#include <memory>

#include "platform/qt/dialog_item_widget.h"
#include "platform/qt/window_menu.h"

namespace platform {

struct Icon::Impl {
    QIcon icon;
};

DialogWindow& NativeWindow(const Dialog& dialog) { return dialog.GetImpl(); }

Dialog* DialogOfNativeWindow(const QWidget* window) {
    // The cast gives null both for a null window and for a widget that is no DialogWindow.
    const auto* dialogWindow = dynamic_cast<const DialogWindow*>(window);
    return dialogWindow != nullptr ? &dialogWindow->Owner() : nullptr;
}

QWidget* NativeWidget(const DialogItem& item) { return item.GetImpl().widget; }

QMenu& NativeMenu(const WindowMenu& menu) { return menu.GetImpl(); }

QIcon NativeIcon(const Icon& icon) {
    // An Icon without an Impl is a null icon and becomes a null QIcon.
    return icon.GetImpl() != nullptr ? icon.GetImpl()->icon : QIcon();
}

Icon IconFromNative(const QIcon& icon) {
    // Keeps null icons null in both directions, instead of wrapping an empty QIcon in an Impl.
    if (icon.isNull()) return Icon();
    return Icon(std::make_shared<const Icon::Impl>(Icon::Impl{icon}));
}

QSize NativeSize(const Size& size) { return {size.width, size.height}; }

}  // namespace platform
