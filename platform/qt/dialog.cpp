// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QContextMenuEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>

#include "platform/qt/dialog_window.h"
#include "platform/qt/icon_metrics.h"
#include "platform/qt/native_window.h"
#include "platform/qt/paint_context.h"
#include "platform/qt/resource_loader.h"
#include "platform/qt/window_menu.h"
#include "platform/ui/application.h"
#include "platform/ui/command_ids.h"

namespace platform {

// Forwards the public Dialog calls to Impl, a QDialog that loads its template and builds itself on
// the first DoModal. Clicks, shortcuts, Esc, the close box and paint requests travel the other
// way, from Qt through Impl into the dialog's handlers. The control list and the window menu are
// empty until Create has run, and shortcuts depend on the menu, so the order of steps in Create
// matters.
Dialog::Dialog(int templateId, Dialog* parent)
    : templateId_(templateId),
      impl_(std::make_unique<Impl>(*this, parent != nullptr ? &NativeWindow(*parent) : nullptr)) {}

// Clears the application's main window when it is this dialog, so that DefaultOwner of a later
// dialog does not reach a destroyed one.
Dialog::~Dialog() {
    Application* application = Application::Instance();
    if (application != nullptr && application->MainWindow() == this)
        application->SetMainWindow(nullptr);
}

int Dialog::DoModal() { return impl_->DoModal(); }

// Goes to done directly, because reject is overridden to send a command; result becomes what exec
// returns in DoModal.
void Dialog::EndDialog(int result) { impl_->done(result); }

WindowMenu* Dialog::GetSystemMenu() const { return impl_->SystemMenu(); }

bool Dialog::IsIconic() const { return impl_->isMinimized(); }

void Dialog::SetIcon(const Icon& icon, bool big) { impl_->SetIcon(NativeIcon(icon), big); }

Rect Dialog::GetClientRect() const { return {0, 0, impl_->width(), impl_->height()}; }

void Dialog::OnSysCommand(unsigned id) {
    switch (id & kSysCommandMask) {
        case SC_MINIMIZE:
            impl_->showMinimized();
            break;
        case SC_MAXIMIZE:
            impl_->showMaximized();
            break;
        case SC_RESTORE:
            impl_->showNormal();
            break;
        case SC_CLOSE:
            // Closing a visible QDialog calls reject, so this ends up as IDCANCEL like the close
            // box.
            impl_->close();
            break;
        default:
            break;
    }
}

// Qt fills the background and every control paints itself.
void Dialog::OnPaint() {}

Icon Dialog::OnQueryDragIcon() { return IconFromNative(impl_->windowIcon()); }

void Dialog::EraseIconBackground(PaintContext& context) {
    context.GetImpl().painter.fillRect(impl_->rect(), impl_->palette().window());
}

Dialog::Impl::Impl(Dialog& dialog, QWidget* parent)
    : QDialog(parent), dialog_(dialog), parentGiven_(parent != nullptr) {}

Dialog::Impl::~Impl() = default;

void Dialog::Impl::Create() {
    if (created_) return;
    // Set before any building, so a nested call from OnInitDialog returns at once.
    created_ = true;
    const DialogTemplate dialogTemplate = LoadDialogTemplate(dialog_.TemplateId());
    controls_ = BuildDialog(dialogTemplate, *this, parentGiven_ ? parentWidget() : DefaultOwner());
    if (dialogTemplate.style.testFlag(DialogStyle::SysMenu)) {
        systemMenu_ = std::make_unique<WindowMenu>(std::make_unique<WindowMenu::Impl>(
            *this, dialog_, dialogTemplate.style.testFlag(DialogStyle::MinimizeBox),
            dialogTemplate.style.testFlag(DialogStyle::MaximizeBox)));
    }
    // Needs controls_ filled; InstallShortcuts after it needs systemMenu_ decided, or Alt+Space
    // would never be bound.
    ConnectButtons();
    InstallShortcuts();
    // Runs last so that the handler finds controls, menu and shortcuts in place. A false return
    // leaves the focus as the handler set it.
    if (dialog_.OnInitDialog()) FocusFirstTabStop();
}

int Dialog::Impl::DoModal() {
    Create();
    return exec();
}

QWidget* Dialog::Impl::GetDlgItem(int id) const {
    for (const Control& control : controls_)
        if (control.id == id) return control.widget;
    return nullptr;
}

void Dialog::Impl::SetIcon(const QIcon& icon, bool big) {
    (big ? bigIcon_ : smallIcon_) = icon;
    UpdateWindowIcon();
}

// Does not call QDialog::reject, so the window stays up unless handling the command ends the
// dialog.
void Dialog::Impl::reject() { dialog_.SendCommand(IDCANCEL); }

void Dialog::Impl::paintEvent(QPaintEvent*) { dialog_.Paint(); }

void Dialog::Impl::contextMenuEvent(QContextMenuEvent* event) {
    // Statics and the progress bar, which take no focus, count as the background.
    const QWidget* under = childAt(event->pos());
    const bool onBackground = under == nullptr || under->focusPolicy() == Qt::NoFocus;
    // The keyboard's menu key is turned away too; a null menu must stop here, since
    // PopUpSystemMenu dereferences it.
    if (systemMenu_ == nullptr || event->reason() != QContextMenuEvent::Mouse || !onBackground) {
        event->ignore();
        return;
    }
    PopUpSystemMenu(event->globalPos());
}

// Prefers the main window, then the active modal one, and skips this window in both cases so that
// it never owns itself. Null means no owner.
QWidget* Dialog::Impl::DefaultOwner() const {
    const Application* application = Application::Instance();
    if (application != nullptr && application->MainWindow() != nullptr &&
        application->MainWindow() != &dialog_)
        return &NativeWindow(*application->MainWindow());
    QWidget* modal = QApplication::activeModalWidget();
    return modal != this ? modal : nullptr;
}

void Dialog::Impl::ConnectButtons() {
    for (const Control& control : controls_) {
        auto* button = qobject_cast<QPushButton*>(control.widget);
        if (button == nullptr) continue;
        const auto id = static_cast<unsigned>(control.id);
        // The id is captured by value because the loop variable is gone by the time of a click.
        connect(button, &QPushButton::clicked, this, [this, id] { dialog_.SendCommand(id); });
    }
}

void Dialog::Impl::InstallShortcuts() {
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { dialog_.SendCommand(ID_HELP); });
    if (systemMenu_ == nullptr) return;
    auto* menu = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
    connect(menu, &QShortcut::activated, this,
            [this] { PopUpSystemMenu(mapToGlobal(QPoint(0, 0))); });
}

void Dialog::Impl::FocusFirstTabStop() {
    for (const Control& control : controls_) {
        QWidget* widget = control.widget;
        // Create runs before the window is shown, when isVisible is false for every child;
        // isHidden is true just for those hidden explicitly.
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && !widget->isHidden()) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

// A window has a single QIcon, so both sizes are merged into a fresh one; adding to the old icon
// would keep replaced pixmaps.
void Dialog::Impl::UpdateWindowIcon() {
    QIcon icon;
    if (!smallIcon_.isNull()) icon.addPixmap(smallIcon_.pixmap(NativeSmallIconSize()));
    if (!bigIcon_.isNull()) icon.addPixmap(bigIcon_.pixmap(NativeLargeIconSize()));
    setWindowIcon(icon);
}

void Dialog::Impl::PopUpSystemMenu(const QPoint& at) { systemMenu_->GetImpl().popup(at); }

}  // namespace platform
