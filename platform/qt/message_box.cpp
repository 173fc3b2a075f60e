// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/message_box.h"

#include <QMessageBox>
#include <QScreen>
#include <algorithm>

#include "platform/qt/input_discard.h"
#include "platform/qt/message_text_fit.h"
#include "platform/qt/native_window.h"

namespace platform {

namespace {

// A message box grows to this width before it wraps its text.
constexpr int kWidestBeforeWrapping = 500;
// What a box takes beside its text: margins, icon, spacing and the window's frame.
constexpr int kBesideTheText = 150;
// Even on the smallest screen, a line holds a few characters.
constexpr int kNarrowestLine = 60;

// The widest a message box grows for a line it cannot break: the whole screen on one up to
// 1024 pixels wide, else the screen less 480 pixels, at most 1000. Beyond that Qt cuts the
// line off.
int WidestBox(int screenWidth) {
    return screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
}

// The room a box's text has on screen: no word wider than the widest box holds, and no more
// than half the screen's height, leaving the rest to the button, the details and the frame.
MessageRoom RoomOn(const QRect& screen) {
    MessageRoom room;
    room.lineWidth = std::max(kNarrowestLine, WidestBox(screen.width()) - kBesideTheText);
    room.wrapWidth = std::max(kNarrowestLine,
                              std::min(kWidestBeforeWrapping, screen.width() / 2) - kBesideTheText);
    room.height = screen.height() / 2;
    return room;
}

}  // namespace

void ShowMessageBox(Dialog* owner, const std::string& utf8Text, const std::string& caption,
                    MessageIcon icon) {
    const QString text = QString::fromStdString(utf8Text);
    QMessageBox box(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    QString::fromStdString(caption), QString(), QMessageBox::Ok,
                    owner != nullptr ? &NativeWindow(*owner) : nullptr);
    // Texts come from files and devices; none of them is markup.
    box.setTextFormat(Qt::PlainText);
    const QString shown =
        box.screen() == nullptr
            ? text
            : FitMessageText(text, box.fontMetrics(), RoomOn(box.screen()->availableGeometry()));
    box.setText(shown);
    if (shown != text) box.setDetailedText(text);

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
