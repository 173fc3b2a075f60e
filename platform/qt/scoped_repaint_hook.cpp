/*
 * Keeps windows repainting from a blocking hook that handles pending events but leaves user input
 * queued.
 */
#include "platform/qt/scoped_repaint_hook.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace platform {

ScopedRepaintHook::ScopedRepaintHook()
    : hook_([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }) {}

}  // namespace platform
