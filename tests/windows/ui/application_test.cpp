// SPDX-License-Identifier: GPL-3.0-or-later
// The application object over the Win32 half: the start-up failure's box, and the main
// dialog run as its main window until it closes.
#include <windows.h>
//
#include <gtest/gtest.h>

#include <string>

#include "dialog_windows.h"
#include "platform/sockets_init.h"
#include "ui/c_download_app.h"
#include "window_script.h"

namespace {

using windows_ui_test::SeenBox;
using windows_ui_test::WindowScript;

// CDownloadApp takes its socket start-up as a function, so a test picks the outcome. This one
// fails without touching the sockets layer.
bool SocketsFail() { return false; }
bool SocketsReady() { return platform::InitSockets(); }

// The zero limit makes this a look at the present rather than a wait, since the caller wants to
// know what is up beside the box right now.
bool MainDialogUp(const WindowScript& script) {
    return script.WaitForDialog(L"BrindleCast", std::chrono::milliseconds(0)) != nullptr;
}

TEST(Application, WhenSocketsCannotBeInitialisedSaysSoAndEndsBeforeAnyWindow) {
    CDownloadApp app(&SocketsFail);
    bool boxShown = false;
    SeenBox seen;
    // Starts as true, so the last check passes only if the script got as far as looking and found
    // no main dialog.
    bool mainDialogShown = true;
    WindowScript script([&](WindowScript& self) {
        const HWND box = windows_ui_test::WaitForMessageBox(self);
        boxShown = box != nullptr;
        if (box == nullptr) return;
        seen = windows_ui_test::Look(box);
        mainDialogShown = MainDialogUp(self);
        WindowScript::PostClick(box, IDOK);
    });
    EXPECT_NE(app.Run(), 0);

    ASSERT_TRUE(boxShown);
    EXPECT_EQ(seen.text, "Windows sockets initialization failed.");
    EXPECT_EQ(seen.caption, "windows_ui_tests") << "the executable's base name";
    EXPECT_EQ(seen.caption, app.Title());
    EXPECT_TRUE(seen.okOnly);
    EXPECT_EQ(seen.owner, nullptr);
    EXPECT_FALSE(mainDialogShown);
}

TEST(Application, RunsTheMainDialogAsItsMainWindowUntilItClosesAndOwnsItsAboutBox) {
    CDownloadApp app(&SocketsReady);
    HWND mainDialog = nullptr;
    // Starts as something other than null, because null is the expected answer and must come from
    // GetWindow.
    HWND mainOwner = reinterpret_cast<HWND>(1);
    HWND aboutOwner = nullptr;
    WindowScript script([&](WindowScript& self) {
        mainDialog = windows_ui_test::WaitForMainDialog(self);
        if (mainDialog == nullptr) return;
        mainOwner = GetWindow(mainDialog, GW_OWNER);
        PostMessageW(mainDialog, WM_SYSCOMMAND, 0x10, 0);
        if (const HWND about = self.WaitForDialog(L"About Brindlecast")) {
            aboutOwner = GetWindow(about, GW_OWNER);
            WindowScript::PostClick(about, IDCANCEL);
            // The About box has to be gone before the main dialog is told to close, so that the
            // two modal runs end from the inside out.
            WindowScript::WaitUntil([&] { return !IsWindow(about); });
        }
        WindowScript::PostClick(mainDialog, IDCANCEL);
    });
    EXPECT_EQ(app.Run(), 0);

    ASSERT_NE(mainDialog, nullptr);
    EXPECT_EQ(mainOwner, nullptr) << "the main dialog has no parent window";
    EXPECT_EQ(aboutOwner, mainDialog) << "the About box belongs to the main window";
    // Run has returned here, so a handle still kept by the application would name a destroyed
    // window.
    EXPECT_EQ(app.MainWindow(), nullptr) << "the dialog is gone with InitInstance";
}

}  // namespace
