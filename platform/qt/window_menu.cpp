#include "platform/qt/window_menu.h"

#include "platform/qt/command_ids.h"
#include "platform/qt/dialog.h"

namespace platform {

WindowMenu::WindowMenu(Dialog& window, bool canMinimize, bool canMaximize)
    : QMenu(&window), window_(window), canMinimize_(canMinimize), canMaximize_(canMaximize) {
    AppendItem(SC_RESTORE, QStringLiteral("&Restore"));
    restore_ = actions().back();
    AppendItem(SC_MINIMIZE, QStringLiteral("Mi&nimize"));
    minimize_ = actions().back();
    AppendItem(SC_MAXIMIZE, QStringLiteral("Ma&ximize"));
    maximize_ = actions().back();
    AppendItem(SC_CLOSE, QStringLiteral("&Close"));
    connect(this, &QMenu::aboutToShow, this, [this] { UpdateItems(); });
    UpdateItems();
}

void WindowMenu::AppendSeparator() { addSeparator(); }

void WindowMenu::AppendItem(unsigned id, const QString& text) {
    QAction* item = addAction(text);
    item->setData(id);
    connect(item, &QAction::triggered, this, [this, id] { window_.SendSysCommand(id); });
}

void WindowMenu::UpdateItems() {
    const bool minimized = window_.isMinimized();
    const bool maximized = window_.isMaximized();
    restore_->setEnabled(minimized || maximized);
    minimize_->setEnabled(canMinimize_ && !minimized);
    maximize_->setEnabled(canMaximize_ && !maximized);
}

}  // namespace platform
