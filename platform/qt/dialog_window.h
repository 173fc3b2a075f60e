// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QIcon>
#include <memory>
#include <vector>

#include "platform/qt/dialog_builder.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window_menu.h"

class QPainter;

namespace platform {

// The Qt window of a Dialog: built from the dialog's template on Create, it sends the
// dialog its commands, window-menu commands and paint requests, and runs it modally.
struct Dialog::Impl : public QDialog {
  public:
    // parent owns the window; without one, the application's main window or the modal window
    // that is up when the dialog is created does.
    Impl(Dialog& dialog, QWidget* parent);
    ~Impl() override;

    Dialog& Owner() const { return dialog_; }

    // Builds the window from its template and initialises it, once; DoModal calls it.
    // Raises a TemplateError for a broken template and std::logic_error for a missing control.
    void Create();
    int DoModal();

    // The first control with id, or null.
    QWidget* GetDlgItem(int id) const;
    const std::vector<Control>& Controls() const { return controls_; }
    // Null when the template gives the window no system menu, or before Create.
    WindowMenu* SystemMenu() const { return systemMenu_.get(); }

    void SetIcon(const QIcon& icon, bool big);

    // Esc and the close box come here; they send IDCANCEL.
    void reject() override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    QWidget* DefaultOwner() const;
    void ConnectButtons();
    void InstallShortcuts();
    void FocusFirstTabStop();
    void UpdateWindowIcon();
    void PopUpSystemMenu(const QPoint& at);

    Dialog& dialog_;
    bool parentGiven_;
    bool created_ = false;
    std::vector<Control> controls_;
    // A child window of this one, deleted before the window takes its other children.
    std::unique_ptr<WindowMenu> systemMenu_;
    QIcon bigIcon_;
    QIcon smallIcon_;
};

// What tests and the Qt half call the window of a Dialog.
using DialogWindow = Dialog::Impl;

}  // namespace platform
