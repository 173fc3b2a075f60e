// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/window_menu.h"

#include "platform/ui/command_ids.h"
#include "platform/ui/dialog.h"

namespace platform {

// Builds a dialog's window menu and sends each chosen item to the dialog as a system command. The
// built-in items and those the window adds go through the same Impl::AppendItem. UpdateItems only
// touches the three state items, so Close and added items stay enabled.
WindowMenu::WindowMenu(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WindowMenu::~WindowMenu() = default;

void WindowMenu::AppendSeparator() { impl_->addSeparator(); }

void WindowMenu::AppendItem(unsigned id, const std::string& text) {
    impl_->AppendItem(id, QString::fromStdString(text));
}

WindowMenu::Impl::Impl(QWidget& window, Dialog& dialog, bool canMinimize, bool canMaximize)
    : QMenu(&window),
      window_(window),
      dialog_(dialog),
      canMinimize_(canMinimize),
      canMaximize_(canMaximize) {
    AppendItem(SC_RESTORE, QStringLiteral("&Restore"));
    // addAction puts the new item last, so back() must be read before the next append.
    restore_ = actions().back();
    AppendItem(SC_MINIMIZE, QStringLiteral("Mi&nimize"));
    minimize_ = actions().back();
    AppendItem(SC_MAXIMIZE, QStringLiteral("Ma&ximize"));
    maximize_ = actions().back();
    AppendItem(SC_CLOSE, QStringLiteral("&Close"));
    connect(this, &QMenu::aboutToShow, this, [this] { UpdateItems(); });
    // Sets the first state, which needs the three pointers above; aboutToShow repeats it at each
    // opening.
    UpdateItems();
}

void WindowMenu::Impl::AppendItem(unsigned id, const QString& text) {
    QAction* item = addAction(text);
    // The handler captures id by value, so it does not read this data back.
    item->setData(id);
    connect(item, &QAction::triggered, this, [this, id] { dialog_.SendSysCommand(id); });
}

void WindowMenu::Impl::UpdateItems() {
    const bool minimized = window_.isMinimized();
    const bool maximized = window_.isMaximized();
    restore_->setEnabled(minimized || maximized);
    minimize_->setEnabled(canMinimize_ && !minimized);
    maximize_->setEnabled(canMaximize_ && !maximized);
}

}  // namespace platform
