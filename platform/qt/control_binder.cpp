// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/control_binder.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/qt/dialog_item_widget.h"
#include "platform/qt/native_window.h"
#include "platform/ui/button.h"
#include "platform/ui/edit.h"
#include "platform/ui/progress_bar.h"

namespace platform {

namespace {

// The widget of control id when it is a Widget; raises std::logic_error when not.
template <class Widget>
std::unique_ptr<DialogItem::Impl> ControlWidget(const Dialog& dialog, int id) {
    // The cast yields null both when no control has this id and when the control is of another
    // class, so the single test below covers both. A class derived from Widget passes.
    auto* widget = qobject_cast<Widget*>(NativeWindow(dialog).GetDlgItem(id));
    if (widget == nullptr) {
        throw std::logic_error("dialog " + std::to_string(dialog.TemplateId()) + " has no " +
                               Widget::staticMetaObject.className() + " with control id " +
                               std::to_string(id));
    }
    return std::make_unique<DialogItem::Impl>(DialogItem::Impl{widget});
}

}  // namespace

// The member's type picks the overload and with it the Qt class the id must have. ControlWidget
// throws before the assignment, so a failed bind leaves the member's previous impl_ in place.
void ControlBinder::Bind(int id, Button& member) {
    member.impl_ = ControlWidget<QPushButton>(dialog_, id);
}

// Only a single-line QLineEdit is accepted; a QTextEdit or QPlainTextEdit under this id raises the
// logic error, as neither derives from it.
void ControlBinder::Bind(int id, Edit& member) {
    member.impl_ = ControlWidget<QLineEdit>(dialog_, id);
}

void ControlBinder::Bind(int id, ProgressBar& member) {
    member.impl_ = ControlWidget<QProgressBar>(dialog_, id);
}

}  // namespace platform
