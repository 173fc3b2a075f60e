// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the main dialog and the About box as the system draws them, for people to look
// at, saved as PNG files in the build's screenshot folder.
#include <windows.h>
//
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "build_machine_path.h"
#include "dialog_windows.h"
#include "tests/windows/window_capture.h"
#include "ui/c_download_dlg.h"
#include "window_script.h"

namespace {

using windows_ui_test::WindowScript;

// Long enough for the first paint of every control.
constexpr DWORD kPaintDelayMs = 500;

std::wstring ScreenshotPath(const char* name) {
    return (windows_ui_test::BuildMachinePath(BRINDLECAST_SCREENSHOT_DIR) / name).wstring();
}

struct Shot {
    explicit Shot(const char* name) : path(ScreenshotPath(name)) {}

    std::wstring path;
    bool saved = false;
    std::string error;

    void Take(HWND window) {
        Sleep(kPaintDelayMs);
        saved = windows_test::SaveWindowAsPng(window, path, &error);
    }
};

TEST(Screenshots, OfTheMainDialogAndTheAboutBoxAreSaved) {
    Shot main("main_dialog.png");
    Shot about("about_box.png");
    CDownloadDlg dialog;
    WindowScript script([&](WindowScript& self) {
        const HWND shown = windows_ui_test::WaitForMainDialog(self);
        if (shown == nullptr) return;
        const windows_ui_test::MainWindows windows(shown);
        windows_ui_test::SetTextOfControl(windows.file, "C:\\firmware\\board-7\\main.hex");
        windows_ui_test::SetTextOfControl(windows.target, "COM3:");
        main.Take(shown);
        PostMessageW(shown, WM_SYSCOMMAND, 0x10, 0);
        if (const HWND box = self.WaitForDialog(L"About Brindlecast")) {
            about.Take(box);
            WindowScript::PostClick(box, IDOK);
            WindowScript::WaitUntil([&] { return !IsWindow(box); });
        }
    });
    dialog.DoModal();

    for (const Shot* shot : {&main, &about}) {
        EXPECT_TRUE(shot->saved) << shot->error;
        std::error_code ignored;
        EXPECT_GT(std::filesystem::file_size(shot->path, ignored), 1000u);
    }
}

}  // namespace
