// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog program as a user starts it, with the main dialog filled in and Go! pressed
// as soon as it shows: the first argument is the target, the second the file.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "platform/qt/dialog_window.h"
#include "platform/ui/application_main.h"
#include "ui/c_download_app.h"
#include "ui/resource_ids.h"

namespace {

constexpr int kLooks = 500;

void PressGoOnceShown(const QString& target, const QString& file, int looksLeft) {
    auto* dialog = dynamic_cast<platform::Dialog::Impl*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
        if (looksLeft > 0)
            QTimer::singleShot(10, [=] { PressGoOnceShown(target, file, looksLeft - 1); });
        return;
    }
    qobject_cast<QLineEdit*>(dialog->GetDlgItem(IDC_TARGET))->setText(target);
    qobject_cast<QLineEdit*>(dialog->GetDlgItem(IDC_FILE))->setText(file);
    qobject_cast<QPushButton*>(dialog->GetDlgItem(IDC_GO))->click();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const QString target = QString::fromLocal8Bit(argv[1]);
    const QString file = QString::fromLocal8Bit(argv[2]);
    return platform::ApplicationMain(1, argv, [&] {
        QTimer::singleShot(0, [=] { PressGoOnceShown(target, file, kLooks); });
        return std::make_unique<CDownloadApp>();
    });
}
