// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTest>

#include "tests/ui/main_dialog_controls.h"
#include "tests/ui/modal_script.h"
#include "ui/c_download_app.h"

namespace {

using ui_testing::WindowOf;

using ui_testing::Click;
using ui_testing::Look;
using ui_testing::MainControls;
using ui_testing::ModalScript;
using ui_testing::SeenBox;

// Runs CDownloadApp with a socket initialiser that fails or succeeds and checks what Run shows and
// returns. On failure a single message box must appear and Run must return nonzero without a main
// dialog; on success the dialog is the application's main window until it is closed, and Run
// returns 0. Run blocks while a window is open, so the ModalScript steps look at the live windows,
// store what they see in locals and close the window, and the test checks the locals afterwards.
// The help test follows F1 from the dialog to the application's message map.
bool SocketsFail() { return false; }
bool SocketsReady() { return true; }

// Hidden windows are passed over, since a top-level widget may exist without being shown. The
// title has to match in full.
bool AnyVisibleWindowTitled(const QString& title) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowTitle() == title) return true;
    return false;
}

// CDownloadApp, run by a test, which may see its protected parts.
class TestedApp : public CDownloadApp {
  public:
    using CDownloadApp::CDownloadApp;
};

TEST(Application, WhenSocketsCannotBeInitialisedSaysSoAndEndsBeforeAnyWindow) {
    TestedApp app(&SocketsFail);
    SeenBox seen;
    // Starts as true so that the check after Run fails if the step never ran.
    bool mainDialogShown = true;
    ModalScript script;
    script.On<QMessageBox>("the start-up failure", [&](QMessageBox* box) {
        // The box is examined before accept closes it, and closing it is what lets Run return.
        seen = Look(box);
        mainDialogShown = AnyVisibleWindowTitled("BrindleCast");
        box->accept();
    });
    EXPECT_NE(app.Run(), 0);
    EXPECT_EQ(seen.text, "Windows sockets initialization failed.");
    EXPECT_EQ(seen.caption, ui_testing::ExpectedApplicationTitle());
    EXPECT_EQ(seen.caption, QString::fromStdString(app.Title()));
    EXPECT_TRUE(seen.okOnly);
    EXPECT_EQ(seen.owner, nullptr);
    EXPECT_FALSE(mainDialogShown);
    EXPECT_FALSE(AnyVisibleWindowTitled("BrindleCast"));
}

struct EndCase {
    const char* name;
    std::function<void(CDownloadDlg&)> end;
};

class ApplicationEnd : public testing::TestWithParam<EndCase> {};

TEST_P(ApplicationEnd, RunsTheMainDialogAsItsMainWindowUntilItCloses) {
    TestedApp app(&SocketsReady);
    platform::Dialog* mainWindow = nullptr;
    ModalScript script;
    script.On<CDownloadDlg>("the main dialog", [&](CDownloadDlg* shown) {
        // Fetched while the dialog is open, because MainWindow is null again once Run has
        // returned. After that the copy is only compared with null, never followed.
        mainWindow = app.MainWindow();
        EXPECT_EQ(mainWindow, static_cast<platform::Dialog*>(shown));
        EXPECT_EQ(WindowOf(*shown).windowTitle(), "BrindleCast");
        EXPECT_EQ(WindowOf(*shown).parentWidget(), nullptr);
        GetParam().end(*shown);
    });
    EXPECT_EQ(app.Run(), 0);
    EXPECT_NE(mainWindow, nullptr);
    EXPECT_EQ(app.MainWindow(), nullptr) << "the dialog is gone with InitInstance";
    EXPECT_FALSE(AnyVisibleWindowTitled("BrindleCast"));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ApplicationEnd,
    testing::Values(EndCase{"Done", [](CDownloadDlg& dialog) { Click(MainControls(dialog).done); }},
                    EndCase{"Escape",
                            [](CDownloadDlg& dialog) {
                                QTest::keyClick(&WindowOf(dialog), Qt::Key_Escape);
                            }},
                    EndCase{"CloseBox", [](CDownloadDlg& dialog) { WindowOf(dialog).close(); }}),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST(Application, CarriesTheVersionOfTheProgram) {
    TestedApp app(&SocketsReady);
    EXPECT_EQ(QCoreApplication::applicationVersion(), "1.0.0.2");
}

// An application whose Help command counts, to follow F1 from the dialog to the application.
class HelpCountingApp : public CDownloadApp {
  public:
    HelpCountingApp() : CDownloadApp(&SocketsReady) {}
    int helps = 0;

  protected:
    // Puts this class's map in place of the one in CDownloadApp, so that ID_HELP ends in
    // CountHelp.
    const platform::MessageMap& GetMessageMap() const override { return map_; }

  private:
    void CountHelp() { ++helps; }
    const platform::MessageMap map_ = {
        platform::MapCommand(platform::ID_HELP, &HelpCountingApp::CountHelp)};
};

TEST(Application, TakesTheHelpCommandThatF1SendsAndDoesNothingWithIt) {
    {
        // The inner block destroys this application before the counting one is created, so the two
        // never exist together.
        TestedApp app(&SocketsReady);
        EXPECT_TRUE(app.SendCommand(platform::ID_HELP)) << "its message map has the entry";
        // An id expected to have no entry must be reported as not handled, which shows that the
        // true above comes from the map.
        EXPECT_FALSE(app.SendCommand(0xE147));
    }
    HelpCountingApp app;
    bool stillOpen = false;
    QWidget* modalAfterHelp = nullptr;
    ModalScript script;
    script.On<CDownloadDlg>("the main dialog", [&](CDownloadDlg* shown) {
        WindowOf(*shown).activateWindow();
        // Without an active window QApplication::focusWidget is null, and the F1 below would have
        // no receiver.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&WindowOf(*shown)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        // Lets events that F1 has queued run before the dialog is looked at.
        QCoreApplication::processEvents();
        stillOpen = WindowOf(*shown).isVisible();
        // Any modal window opened by F1 would be found here in place of the dialog.
        modalAfterHelp = QApplication::activeModalWidget();
        QTest::keyClick(&WindowOf(*shown), Qt::Key_Escape);
        EXPECT_EQ(modalAfterHelp, &WindowOf(*shown));
    });
    EXPECT_EQ(app.Run(), 0);
    // Exactly one: 0 would mean that the key never reached the application, 2 that it was handled
    // twice.
    EXPECT_EQ(app.helps, 1);
    EXPECT_TRUE(stillOpen);
}

}  // namespace
