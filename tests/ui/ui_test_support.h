// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QMessageBox>
#include <QString>
#include <QWidget>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "engine/transfer_procedure.h"
#include "platform/qt/native_window.h"
#include "tests/support/quick_settings.h"
#include "tests/support/sample_lines.h"

namespace ui_testing {

// The Qt window of a dialog, as a test reaches it.
inline platform::DialogWindow& WindowOf(const platform::Dialog& dialog) {
    return platform::NativeWindow(dialog);
}

// Control id of a dialog, as the class the test expects; null when it is not that.
template <class Widget>
Widget* ControlOf(const platform::Dialog& dialog, int id) {
    return qobject_cast<Widget*>(WindowOf(dialog).GetDlgItem(id));
}

// What a user sees of a message box.
struct SeenBox {
    QString caption;
    QString text;
    QWidget* owner = nullptr;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool okOnly = false;  // a single button, OK
};
SeenBox Look(QMessageBox* box);

// Presses a button with the mouse, as a user would.
void Click(QAbstractButton* button);

using testing_support::QuickSettings;

// The lines of a source file, each closed by CR LF.
std::string WithCrLf(const std::vector<std::string>& lines);
// The stream a device receives for these source lines.
std::string FlashStream(const std::vector<std::string>& lines);
std::string AlteraStream(const std::vector<std::string>& lines);

using testing_support::TenFortyCharacterLines;

// Processes events until done() holds or the time passes; returns done().
bool WaitFor(const std::function<bool()>& done,
             std::chrono::milliseconds limit = std::chrono::seconds(10));

// The title that a message of the framework carries: the test program's base name.
QString ExpectedApplicationTitle();

}  // namespace ui_testing

// Lets GoogleTest show a QString as its text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
