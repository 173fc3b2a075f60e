// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QMenu>
#include <QSize>
#include <QWidget>

#include "platform/qt/dialog_window.h"
#include "platform/ui/dialog_item.h"
#include "platform/ui/geometry.h"
#include "platform/ui/icon.h"
#include "platform/ui/window_menu.h"

namespace platform {

// The Qt objects behind the portable user-interface classes, for the Qt half and its tests.

// The window of dialog.
DialogWindow& NativeWindow(const Dialog& dialog);
// The dialog whose window window is, or null when it is no dialog's.
Dialog* DialogOfNativeWindow(const QWidget* window);

// The widget a bound control stands for.
QWidget* NativeWidget(const DialogItem& item);

QMenu& NativeMenu(const WindowMenu& menu);

QIcon NativeIcon(const Icon& icon);
// A null QIcon makes a null Icon.
Icon IconFromNative(const QIcon& icon);

QSize NativeSize(const Size& size);

}  // namespace platform
