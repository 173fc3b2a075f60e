// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include "tests/ui/main_dialog_controls.h"
#include "tests/ui/modal_script.h"
#include "ui/c_about_dlg.h"

namespace {

using ui_testing::WindowOf;

using ui_testing::MainControls;
using ui_testing::ModalScript;

// Saves what widget shows under the build folder, for a person to look at.
QString SaveScreenshot(QWidget& widget, const QString& name) {
    const QDir folder(BRINDLECAST_SCREENSHOT_DIR);
    // Creates the folder itself with its missing parents; saving a pixmap does not create
    // directories.
    folder.mkpath(".");
    const QString path = folder.filePath(name + ".png");
    // A failed save marks the test as failed but still returns the path, so the remaining steps
    // run and close their dialogs.
    EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
    return path;
}

TEST(Screenshots, OfTheMainDialogAndTheAboutBox) {
    CDownloadDlg dialog;
    QString mainPath, busyPath, aboutPath;
    ModalScript script;
    // The handlers are only registered here and run inside DoModal() below. They capture the paths
    // by reference, so the paths have to outlive that call.
    script
        .On<CDownloadDlg>("the main dialog",
                          [&](CDownloadDlg* shown) {
                              mainPath = SaveScreenshot(WindowOf(*shown), "main_dialog");
                              const MainControls controls(*shown);
                              controls.file->setText("/home/user/firmware/controller-board-v2.hex");
                              controls.target->setText("192.168.1.20");
                              // No transfer runs: the buttons and the progress are set by hand,
                              // which gives the same picture on each run.
                              shown->EnableDone(false);
                              shown->EnableGo(false);
                              shown->SetProgress(62);
                              busyPath = SaveScreenshot(WindowOf(*shown), "main_dialog_sending");
                              shown->SendSysCommand(IDM_ABOUT);
                              // Closes the main dialog, which lets DoModal() return.
                              QTest::keyClick(&WindowOf(*shown), Qt::Key_Escape);
                          })
        .On<CAboutDlg>("the About box", [&](CAboutDlg* about) {
            aboutPath = SaveScreenshot(WindowOf(*about), "about_box");
            QTest::keyClick(&WindowOf(*about), Qt::Key_Escape);
        });
    dialog.DoModal();

    // Reads the files back from disk. A file that cannot be loaded gives a null image of size 0 by
    // 0, so it fails here too.
    EXPECT_EQ(QImage(mainPath).size(), QSize(417, 177));
    EXPECT_EQ(QImage(busyPath).size(), QSize(417, 177));
    EXPECT_EQ(QImage(aboutPath).size(), QSize(326, 89));
}

}  // namespace
