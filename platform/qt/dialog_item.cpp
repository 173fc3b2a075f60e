// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/dialog_item.h"

#include <QLineEdit>
#include <QProgressBar>
#include <stdexcept>

#include "platform/qt/dialog_item_widget.h"
#include "platform/ui/edit.h"
#include "platform/ui/progress_bar.h"

namespace platform {

namespace {

// The widget of a control bound as a Widget; the binder checked its class.
template <class Widget>
Widget& WidgetOf(const DialogItem& item) {
    QWidget* widget = item.GetImpl().widget;
    // The QPointer turns null by itself when the dialog's window deletes the widget.
    if (widget == nullptr) throw std::logic_error("a dialog control was used after its window");
    // An unchecked cast: Widget must be the class the control was bound as, or a base of it.
    return *static_cast<Widget*>(widget);
}

}  // namespace

DialogItem::DialogItem() = default;

DialogItem::~DialogItem() = default;

void DialogItem::Enable(bool enable) { WidgetOf<QWidget>(*this).setEnabled(enable); }

bool DialogItem::IsEnabled() const { return WidgetOf<QWidget>(*this).isEnabled(); }

// Text crosses as UTF-8 in both directions, which is how Qt converts to and from std::string.
std::string Edit::Text() const { return WidgetOf<QLineEdit>(*this).text().toStdString(); }

void Edit::SetText(const std::string& text) {
    WidgetOf<QLineEdit>(*this).setText(QString::fromStdString(text));
}

int ProgressBar::Position() const { return WidgetOf<QProgressBar>(*this).value(); }

// QProgressBar ignores a value outside its range, so with 0 to 100 a position of 101 changes
// nothing.
void ProgressBar::SetPosition(int position) { WidgetOf<QProgressBar>(*this).setValue(position); }

// Paints at once instead of waiting for the event loop.
void ProgressBar::Repaint() { WidgetOf<QProgressBar>(*this).repaint(); }

}  // namespace platform
