// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog program itself, brindlecast.exe, started as the desktop would start it.
#include <windows.h>
//
#include <gtest/gtest.h>

#include <string>

#include "build_machine_path.h"
#include "window_script.h"

namespace {

using windows_ui_test::WindowScript;

// Starts the built program as a separate process and checks that its dialog comes up, that a close
// command ends it, and that it exits with code 0. The test polls the top-level windows through an
// enumeration callback, which hands the match back through a struct passed as LPARAM. The same
// steps run once without arguments and once with some.
std::wstring ProgramPath() {
    return windows_ui_test::BuildMachinePath(BRINDLECAST_PROGRAM).wstring();
}

struct Found {
    DWORD process;
    HWND window;
};

BOOL CALLBACK FindMainDialog(HWND window, LPARAM found) {
    auto* wanted = reinterpret_cast<Found*>(found);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // The process id keeps the dialog of another running copy from matching.
    if (process == wanted->process && IsWindowVisible(window) &&
        windows_ui_test::TextOf(window) == L"BrindleCast") {
        wanted->window = window;
        // FALSE stops the enumeration at the first match.
        return FALSE;
    }
    return TRUE;
}

class Program : public testing::TestWithParam<const wchar_t*> {};

TEST_P(Program, ShowsItsDialogWhateverTheArgumentsAndEndsWithItsCloseBox) {
    // The quotes keep a path with spaces in one piece. CreateProcessW may write into this buffer,
    // so it must be a modifiable string.
    std::wstring commandLine = L"\"" + ProgramPath() + L"\" " + GetParam();
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &started))
        << GetLastError();
    Found found{started.dwProcessId, nullptr};
    WindowScript::WaitUntil([&] {
        EnumWindows(FindMainDialog, reinterpret_cast<LPARAM>(&found));
        return found.window != nullptr;
    });
    if (found.window != nullptr) PostMessageW(found.window, WM_SYSCOMMAND, SC_CLOSE, 0);
    const bool ended = WaitForSingleObject(started.hProcess, 20000) == WAIT_OBJECT_0;
    // A program that hangs must not outlive the test; ended stays false and reports it.
    if (!ended) TerminateProcess(started.hProcess, 1);
    DWORD exitCode = 1;
    GetExitCodeProcess(started.hProcess, &exitCode);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);

    EXPECT_NE(found.window, nullptr) << "the main dialog came up";
    EXPECT_TRUE(ended);
    EXPECT_EQ(exitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(Arguments, Program,
                         testing::Values(L"", L"--help main.hex -platform offscreen"),
                         [](const testing::TestParamInfo<const wchar_t*>& info) {
                             return std::string(*info.param == L'\0' ? "None" : "Some");
                         });

}  // namespace
