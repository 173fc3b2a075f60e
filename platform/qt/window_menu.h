// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMenu>

#include "platform/ui/window_menu.h"

namespace platform {

class Dialog;

// A dialog's own window menu, since window managers here let no program add to the one on
// the title bar. It starts with Restore, Minimize, Maximize and Close, each sending its
// system command to the window, and the window may append items of its own. Opened by a
// right-click on the dialog's background or Alt+Space.
struct WindowMenu::Impl : public QMenu {
  public:
    // A child of window.
    Impl(QWidget& window, Dialog& dialog, bool canMinimize, bool canMaximize);

    // An item that sends the system command id to the dialog.
    void AppendItem(unsigned id, const QString& text);

  private:
    // Greys out what the window's state and style do not allow, as it opens.
    void UpdateItems();

    QWidget& window_;
    Dialog& dialog_;
    bool canMinimize_;
    bool canMaximize_;
    QAction* restore_;
    QAction* minimize_;
    QAction* maximize_;
};

}  // namespace platform
