// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/ui_test_support.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTest>

#include "tests/support/expected_stream.h"

namespace ui_testing {

// Gives the dialog tests their shared helpers: a snapshot of a message box, a mouse click, a wait
// and the expected texts. The two stream helpers first close the source lines with CR LF and then
// hand the result to testing_support.
SeenBox Look(QMessageBox* box) {
    SeenBox seen;
    seen.caption = box->windowTitle();
    seen.text = box->text();
    seen.owner = box->parentWidget();
    seen.icon = box->icon();
    // Both checks are needed, because standardButtons() leaves out custom buttons, which buttons()
    // does count.
    seen.okOnly = box->buttons().size() == 1 && box->standardButtons() == QMessageBox::Ok;
    return seen;
}

void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

std::string WithCrLf(const std::vector<std::string>& lines) {
    return testing_support::WithCrLf(lines);
}

std::string FlashStream(const std::vector<std::string>& lines) {
    return testing_support::FlashStream(WithCrLf(lines));
}

std::string AlteraStream(const std::vector<std::string>& lines) {
    return testing_support::AlteraStream(WithCrLf(lines));
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    return QTest::qWaitFor(done, static_cast<int>(limit.count()));
}

QString ExpectedApplicationTitle() {
    // Drops only the last suffix: "ui.tests.exe" gives "ui.tests".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

}  // namespace ui_testing
