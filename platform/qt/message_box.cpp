#include "platform/qt/message_box.h"

#include <QMessageBox>

#include "platform/qt/scoped_input_discard.h"

namespace platform {

void ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, MessageIcon icon) {
    QMessageBox box(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    caption, text, QMessageBox::Ok, owner);
    // Texts come from files and devices; none of them is markup.
    box.setTextFormat(Qt::PlainText);

    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    // A box is answered only by input made after it appeared, never by a key typed a moment
    // before that was meant for the window under it; in the middle of a transfer, whose waits
    // drop input, it is the one window that takes some.
    DropQueuedInput();
    const ScopedInputAccepted answerable;
    box.exec();
}

}  // namespace platform
