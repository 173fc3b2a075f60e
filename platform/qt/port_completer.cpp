// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/port_completer.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>
#include <utility>

#include "platform/port_list.h"
#include "platform/qt/native_window.h"
#include "platform/ui/edit.h"

namespace platform {

namespace {

// One source for the whole program, made on first use and returned by reference so that
// SetPortListSource can replace it.
PortListSource& CurrentSource() {
    static PortListSource source = [] { return ListPorts(); };
    return source;
}

QString SuggestedTarget(const PortInfo& port) {
    // The by-id path is preferred. Without one, a devicePath of /dev/ttyUSB0 is suggested as
    // "/dev/ttyUSB0:".
    const std::string& path = port.byIdPath.empty() ? port.devicePath : port.byIdPath;
    return QString::fromLocal8Bit(path.data(), static_cast<int>(path.size())) + QLatin1Char(':');
}

void FillModel(QStandardItemModel& model) {
    // FillModel runs again on later focus changes, so old rows go first or each port would be
    // listed twice. The columns stay.
    model.removeRows(0, model.rowCount());
    for (const PortInfo& port : CurrentSource()()) {
        auto* target = new QStandardItem(SuggestedTarget(port));
        auto* product = new QStandardItem(QString::fromStdString(port.product));
        // Standard items are editable by default.
        target->setEditable(false);
        product->setEditable(false);
        model.appendRow({target, product});
    }
}

// Two columns, the target and the product beside it, in a list without tree decorations.
QTreeView* MakePopup() {
    auto* popup = new QTreeView;
    popup->setHeaderHidden(true);
    popup->setRootIsDecorated(false);
    popup->setUniformRowHeights(true);
    popup->setSelectionBehavior(QAbstractItemView::SelectRows);
    return popup;
}

}  // namespace

// Returns the source it replaces, so a caller can put it back. Completers already attached show
// the new source's ports only after their edit next gains focus.
PortListSource SetPortListSource(PortListSource source) {
    return std::exchange(CurrentSource(), std::move(source));
}

QCompleter* AttachPortCompleter(QLineEdit* edit) {
    auto* completer = new QCompleter(edit);
    auto* model = new QStandardItemModel(0, 2, completer);
    FillModel(*model);
    completer->setModel(model);
    // Typed text is matched against the target alone, and only the target is inserted; the product
    // is there to be read.
    completer->setCompletionColumn(0);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    QTreeView* popup = MakePopup();
    // Owned by the completer from here on; its header has sections only once it has the
    // completer's model.
    completer->setPopup(popup);
    popup->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    popup->header()->setStretchLastSection(true);
    // With completer as the context object, the connection ends when the completer goes. Completer
    // and model both belong to edit, so the captured pointers are not used after their objects are
    // gone.
    QObject::connect(qApp, &QApplication::focusChanged, completer,
                     [edit, model](QWidget*, QWidget* now) {
                         // Ports can come and go while the program runs, so the list is read
                         // afresh whenever edit gains focus.
                         if (now == edit) FillModel(*model);
                     });
    edit->setCompleter(completer);
    return completer;
}

void AttachPortCompleter(Edit& edit) {
    AttachPortCompleter(qobject_cast<QLineEdit*>(NativeWidget(edit)));
}

}  // namespace platform
