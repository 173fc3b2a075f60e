#include "platform/qt/dialog.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>

#include "platform/qt/application.h"
#include "platform/qt/command_ids.h"
#include "platform/qt/control_binder.h"
#include "platform/qt/icon_metrics.h"
#include "platform/qt/resource_loader.h"
#include "platform/qt/window_menu.h"

namespace platform {

Dialog::Dialog(int templateId, QWidget* parent)
    : QDialog(parent), templateId_(templateId), parentGiven_(parent != nullptr) {}

Dialog::~Dialog() = default;

void Dialog::Create() {
    if (created_) return;
    created_ = true;
    const DialogTemplate dialogTemplate = LoadDialogTemplate(templateId_);
    controls_ = BuildDialog(dialogTemplate, *this, parentGiven_ ? parentWidget() : DefaultOwner());
    if (dialogTemplate.style.testFlag(DialogStyle::SysMenu)) {
        systemMenu_ = new WindowMenu(*this, dialogTemplate.style.testFlag(DialogStyle::MinimizeBox),
                                     dialogTemplate.style.testFlag(DialogStyle::MaximizeBox));
    }
    ConnectButtons();
    InstallShortcuts();
    if (OnInitDialog()) FocusFirstTabStop();
}

int Dialog::DoModal() {
    Create();
    return exec();
}

void Dialog::EndDialog(int result) { done(result); }

QWidget* Dialog::GetDlgItem(int id) const {
    for (const Control& control : controls_)
        if (control.id == id) return control.widget;
    return nullptr;
}

bool Dialog::SendCommand(unsigned id) {
    MessageParams params{id, {}};
    if (Dispatch(Message::Command, params)) return true;
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    Application* application = Application::Instance();
    return application != nullptr && application->SendCommand(id);
}

void Dialog::SendSysCommand(unsigned id) {
    MessageParams params{id, {}};
    if (!Dispatch(Message::SysCommand, params)) OnSysCommand(id);
}

QIcon Dialog::QueryDragIcon() {
    MessageParams params;
    if (Dispatch(Message::QueryDragIcon, params)) return params.icon;
    return OnQueryDragIcon();
}

void Dialog::SetIcon(const QIcon& icon, bool big) {
    (big ? bigIcon_ : smallIcon_) = icon;
    UpdateWindowIcon();
}

bool Dialog::OnInitDialog() {
    ControlBinder binder(*this);
    DoDataExchange(binder);
    return true;
}

void Dialog::DoDataExchange(ControlBinder&) {}

void Dialog::OnOK() { EndDialog(static_cast<int>(IDOK)); }

void Dialog::OnCancel() { EndDialog(static_cast<int>(IDCANCEL)); }

void Dialog::OnSysCommand(unsigned id) {
    switch (id & kSysCommandMask) {
        case SC_MINIMIZE:
            showMinimized();
            break;
        case SC_MAXIMIZE:
            showMaximized();
            break;
        case SC_RESTORE:
            showNormal();
            break;
        case SC_CLOSE:
            close();
            break;
        default:
            break;
    }
}

// Qt fills the background and every control paints itself.
void Dialog::OnPaint() {}

QIcon Dialog::OnQueryDragIcon() { return windowIcon(); }

void Dialog::EraseIconBackground(QPainter& painter) {
    painter.fillRect(rect(), palette().window());
}

void Dialog::paintEvent(QPaintEvent*) {
    MessageParams params;
    if (!Dispatch(Message::Paint, params)) OnPaint();
}

void Dialog::contextMenuEvent(QContextMenuEvent* event) {
    // Statics and the progress bar, which take no focus, count as the background.
    const QWidget* under = childAt(event->pos());
    const bool onBackground = under == nullptr || under->focusPolicy() == Qt::NoFocus;
    if (systemMenu_ == nullptr || event->reason() != QContextMenuEvent::Mouse || !onBackground) {
        event->ignore();
        return;
    }
    systemMenu_->popup(event->globalPos());
}

void Dialog::reject() { SendCommand(IDCANCEL); }

QWidget* Dialog::DefaultOwner() const {
    const Application* application = Application::Instance();
    if (application != nullptr && application->MainWindow() != nullptr &&
        application->MainWindow() != this)
        return application->MainWindow();
    QWidget* modal = QApplication::activeModalWidget();
    return modal != this ? modal : nullptr;
}

void Dialog::ConnectButtons() {
    for (const Control& control : controls_) {
        auto* button = qobject_cast<QPushButton*>(control.widget);
        if (button == nullptr) continue;
        const auto id = static_cast<unsigned>(control.id);
        connect(button, &QPushButton::clicked, this, [this, id] { SendCommand(id); });
    }
}

void Dialog::InstallShortcuts() {
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { SendCommand(ID_HELP); });
    if (systemMenu_ == nullptr) return;
    auto* menu = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
    connect(menu, &QShortcut::activated, this,
            [this] { systemMenu_->popup(mapToGlobal(QPoint(0, 0))); });
}

void Dialog::FocusFirstTabStop() {
    for (const Control& control : controls_) {
        QWidget* widget = control.widget;
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && !widget->isHidden()) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void Dialog::UpdateWindowIcon() {
    QIcon icon;
    if (!smallIcon_.isNull()) icon.addPixmap(smallIcon_.pixmap(SmallIconSize()));
    if (!bigIcon_.isNull()) icon.addPixmap(bigIcon_.pixmap(LargeIconSize()));
    setWindowIcon(icon);
}

}  // namespace platform
