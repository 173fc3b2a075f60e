#pragma once

#include <QMenu>

namespace platform {

class Dialog;

// A dialog's own window menu, since window managers here let no program add to the one on
// the title bar. It starts with Restore, Minimize, Maximize and Close, each sending its
// system command to the window, and the window may append items of its own.
class WindowMenu : public QMenu {
  public:
    // Owned by window, as its child.
    WindowMenu(Dialog& window, bool canMinimize, bool canMaximize);

    void AppendSeparator();
    // An item that sends the system command id to the window.
    void AppendItem(unsigned id, const QString& text);

  private:
    // Greys out what the window's state and style do not allow, as it opens.
    void UpdateItems();

    Dialog& window_;
    bool canMinimize_;
    bool canMaximize_;
    QAction* restore_;
    QAction* minimize_;
    QAction* maximize_;
};

}  // namespace platform
