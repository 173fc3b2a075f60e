// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <Qt>

class QWidget;
class QWindow;

namespace ui_testing {

// Input queued the way a window system delivers it: nothing happens until the event loop
// next runs, and then it goes wherever Qt would send it at that moment. Unlike QTest's
// clicks, which reach the widget at once, this input can be held back or dropped by the
// program.

// A press and release of button at a point of widget.
void QueueClick(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton);
// A press and release of key; with no window, to the window that has the focus when the
// key is handled.
void QueueKey(Qt::Key key, QWindow* window = nullptr);
// The window manager's request to close widget's window, as its close button makes.
void QueueCloseRequest(QWidget* widget);

}  // namespace ui_testing
