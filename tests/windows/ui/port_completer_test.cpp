// SPDX-License-Identifier: GPL-3.0-or-later
// The Target box's list of ports under the Win32 half: what typing a prefix offers, how a
// port is chosen by keyboard and mouse, text no port starts with taken as typed, and the list
// read again when the box gains the focus.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

#include "dialog_windows.h"
#include "tests/support/injected_ports.h"
#include "ui/c_download_dlg.h"
#include "user_input.h"
#include "window_script.h"

namespace {

using platform::PortInfo;
using testing_support::InjectedPorts;
using windows_ui_test::MainWindows;
using windows_ui_test::PostKey;
using windows_ui_test::TextOfControl;
using windows_ui_test::WindowScript;

PortInfo Port(std::string name, std::string friendlyName) {
    PortInfo port;
    port.devicePath = std::move(name);
    port.friendlyName = std::move(friendlyName);
    return port;
}

// The drop-down list the box shows, waited for at most a few seconds; null when none is up.
HWND ShownList(const WindowScript& script, std::chrono::milliseconds limit) {
    return script.WaitForWindow(
        [](HWND window) {
            return _wcsicmp(windows_ui_test::ClassOf(window).c_str(), L"ListBox") == 0;
        },
        limit);
}

std::vector<std::string> Rows(HWND list) {
    std::vector<std::string> rows;
    const int count = static_cast<int>(WindowScript::Send(list, LB_GETCOUNT));
    for (int i = 0; i < count; ++i) {
        std::wstring row(static_cast<size_t>(WindowScript::Send(list, LB_GETTEXTLEN, i)) + 1,
                         L'\0');
        row.resize(static_cast<size_t>(
            WindowScript::Send(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(row.data()))));
        rows.push_back(windows_ui_test::Utf8(row));
    }
    return rows;
}

void Type(HWND edit, const std::string& text) {
    for (const wchar_t c : windows_ui_test::Wide(text)) WindowScript::Send(edit, WM_CHAR, c, 1);
}

void Focus(const MainWindows& windows, HWND control) {
    WindowScript::Send(windows.dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

struct SeenCompletion {
    std::vector<std::string> offered;
    std::string chosenByKeyboard;
    std::string chosenByMouse;
    std::vector<std::string> offeredAfterPlugIn;
};

TEST(PortCompleter, TypingAPrefixOffersPortsWithTheirNamesAndChoosingOneFillsTheBox) {
    InjectedPorts ports({Port("COM7", "USB Serial Port (COM7)"),
                         Port("COM12", "Communications Port (COM12)"), Port("LPT1", "")});
    CDownloadDlg dialog;
    SeenCompletion seen;
    WindowScript script([&](WindowScript& self) {
        const HWND shown = windows_ui_test::WaitForMainDialog(self);
        if (shown == nullptr) return;
        const MainWindows windows(shown);
        Focus(windows, windows.target);
        Type(windows.target, "CO");
        const HWND list = ShownList(self, std::chrono::seconds(5));
        if (list == nullptr) return;
        seen.offered = Rows(list);
        // Through the dialog's own handling of keys, as the keyboard's come.
        PostKey(windows.target, VK_DOWN);
        PostKey(windows.target, VK_RETURN);
        WindowScript::WaitUntil([&] { return !IsWindowVisible(list); });
        seen.chosenByKeyboard = TextOfControl(windows.target);

        windows_ui_test::SetTextOfControl(windows.target, "");
        Type(windows.target, "COM1");
        if (ShownList(self, std::chrono::seconds(5)) == nullptr) return;
        RECT row{};
        WindowScript::Send(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
        const LPARAM at = MAKELPARAM((row.left + row.right) / 2, (row.top + row.bottom) / 2);
        WindowScript::Send(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
        WindowScript::Send(list, WM_LBUTTONUP, 0, at);
        seen.chosenByMouse = TextOfControl(windows.target);

        // A port plugged in while the box has no focus is offered once it has it again.
        ports.Add(Port("COM3", "USB-SERIAL CH340 (COM3)"));
        Focus(windows, windows.go);
        Focus(windows, windows.target);
        windows_ui_test::SetTextOfControl(windows.target, "");
        Type(windows.target, "COM3");
        if (ShownList(self, std::chrono::seconds(5)) == nullptr) return;
        seen.offeredAfterPlugIn = Rows(list);
    });
    dialog.DoModal();

    EXPECT_EQ(seen.offered, (std::vector<std::string>{"COM7:\tUSB Serial Port (COM7)",
                                                      "COM12:\tCommunications Port (COM12)"}));
    EXPECT_EQ(seen.chosenByKeyboard, "COM7:");
    EXPECT_EQ(seen.chosenByMouse, "COM12:");
    EXPECT_EQ(seen.offeredAfterPlugIn,
              (std::vector<std::string>{"COM3:\tUSB-SERIAL CH340 (COM3)"}));
}

TEST(PortCompleter, TextThatNoPortStartsWithIsTakenAsTypedWithNothingOffered) {
    InjectedPorts ports({Port("COM7", "USB Serial Port (COM7)")});
    CDownloadDlg dialog;
    bool offered = true;
    std::string target;
    WindowScript script([&](WindowScript& self) {
        const HWND shown = windows_ui_test::WaitForMainDialog(self);
        if (shown == nullptr) return;
        const MainWindows windows(shown);
        Focus(windows, windows.target);
        Type(windows.target, "com7");  // the list matches case as typed, as on Linux
        Type(windows.target, ":");
        // The box shows its list while it handles the typing, so a look now sees it.
        offered = ShownList(self, std::chrono::milliseconds(0)) != nullptr;
        target = TextOfControl(windows.target);
    });
    dialog.DoModal();

    EXPECT_FALSE(offered);
    EXPECT_EQ(target, "com7:");
}

}  // namespace
