// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/window_system_input.h"

#include <qpa/qwindowsysteminterface.h>

#include <QWidget>
#include <QWindow>

namespace ui_testing {

namespace {
using Queued = QWindowSystemInterface::AsynchronousDelivery;
}  // namespace

void QueueClick(QWidget* widget, QPoint at, Qt::MouseButton button) {
    // The window handle exists only once the native window has been created, so the widget's
    // window has to be shown first.
    QWindow* window = widget->window()->windowHandle();
    // The event needs the point both on the screen and in the window, so it goes from widget to
    // screen to window.
    const QPoint global = widget->mapToGlobal(at);
    const QPointF local = window->mapFromGlobal(global);
    QWindowSystemInterface::handleMouseEvent<Queued>(window, local, global, button, button,
                                                     QEvent::MouseButtonPress);
    // The first button argument is what is held after the event: none on release.
    QWindowSystemInterface::handleMouseEvent<Queued>(window, local, global, Qt::NoButton, button,
                                                     QEvent::MouseButtonRelease);
}

void QueueKey(Qt::Key key, QWindow* window) {
    QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyPress, key, Qt::NoModifier);
    // The release follows at once, so that no key stays down.
    QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyRelease, key, Qt::NoModifier);
}

void QueueCloseRequest(QWidget* widget) {
    QWindowSystemInterface::handleCloseEvent<Queued>(widget->window()->windowHandle());
}

}  // namespace ui_testing
