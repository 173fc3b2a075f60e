#include "platform/qt/message_box.h"

#include <QMessageBox>

namespace platform {

void ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, MessageIcon icon) {
    QMessageBox box(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    caption, text, QMessageBox::Ok, owner);
    // Texts come from files and devices; none of them is markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace platform
