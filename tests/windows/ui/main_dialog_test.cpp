// SPDX-License-Identifier: GPL-3.0-or-later
// The main dialog as the system's dialog manager builds it from its template, with its window
// menu, its icon and the ways it ends, driven by messages as a user's input would drive it.
#include <windows.h>
//
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dialog_windows.h"
#include "tests/windows/support/temp_folder.h"
#include "ui/c_download_dlg.h"
#include "user_input.h"
#include "window_script.h"

namespace {

using windows_ui_test::Enabled;
using windows_ui_test::MainWindows;
using windows_ui_test::PostKey;
using windows_ui_test::TextOfControl;
using windows_ui_test::WindowScript;

// The command id of the About item in the window menu. Its low four bits are zero, as the system
// requires of ids added there.
constexpr unsigned kAboutItem = 0x0010;

struct ExpectedControl {
    int id;
    const wchar_t* windowClass;
    const char* text;  // nullptr: the class keeps no window text of its own
    DWORD style;       // bits that must be set
};

// The progress bar asks for no text and no style bits, so only its presence, its class and the
// checks common to all the controls apply to it.
const ExpectedControl kMainControls[] = {
    {IDOK, L"Button", "&Done", WS_TABSTOP | BS_DEFPUSHBUTTON},
    {1000, L"Edit", "", WS_TABSTOP | ES_AUTOHSCROLL},
    {1001, PROGRESS_CLASSW, nullptr, 0},
    {1002, L"Button", "&Go!", WS_TABSTOP},
    {1003, L"Edit", "", WS_TABSTOP | ES_AUTOHSCROLL},
    {1004, L"Button", "&Pick File", WS_TABSTOP},
};

// What the dialog showed when it came up.
struct SeenDialog {
    // The script fills this in while the dialog is up and the test judges it after DoModal has
    // returned. Numbers such as barPosition start at -1 because 0 is a right answer and must not
    // come from a dialog that was never seen.
    std::string title;
    DWORD style = 0;
    DWORD extendedStyle = 0;
    // One line of text for each departure from kMainControls, so that a single failed comparison
    // names them all.
    std::vector<std::string> complaints;
    std::vector<int> tabOrder;
    int focus = 0;
    int barPosition = -1;
    int barHigh = -1;
    bool bigIcon = false;
    bool smallIcon = false;
    // Starts as true since the test expects false, so a skipped look fails.
    bool fileTakesTyping = true;
};

// Reads everything about the dialog in one go. The order matters at the end: the trial letter goes
// into the File box last, because it could change the text that the table check expects to be
// empty.
SeenDialog LookAtControls(HWND dialog) {
    SeenDialog seen;
    seen.title = windows_ui_test::Utf8(windows_ui_test::TextOf(dialog));
    seen.style = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE));
    seen.extendedStyle = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE));
    for (const ExpectedControl& expected : kMainControls) {
        const std::string where = "control " + std::to_string(expected.id);
        const HWND control = GetDlgItem(dialog, expected.id);
        if (control == nullptr) {
            seen.complaints.push_back(where + " is missing");
            // Nothing more can be asked of a control that is not there, and the remaining ones are
            // still checked.
            continue;
        }
        if (windows_ui_test::ClassOf(control) != expected.windowClass)
            seen.complaints.push_back(where + " is a " +
                                      windows_ui_test::Utf8(windows_ui_test::ClassOf(control)));
        if (expected.text != nullptr && TextOfControl(control) != expected.text)
            seen.complaints.push_back(where + " reads '" + TextOfControl(control) + "'");
        const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
        // Comparing with the whole mask demands every expected bit; a plain non-zero test would
        // accept a Done button with WS_TABSTOP but without BS_DEFPUSHBUTTON. Further bits are
        // allowed. Being visible and a child is asked of each control, so the table leaves it out.
        if ((style & expected.style) != expected.style || !(style & WS_VISIBLE) ||
            !(style & WS_CHILD))
            seen.complaints.push_back(where + " has style " + std::to_string(style));
        if (!Enabled(control)) seen.complaints.push_back(where + " is disabled");
    }
    const MainWindows windows(dialog);
    // Follows the Tab key from Done until it comes back to Done. With the expected five stops the
    // loop adds five ids and breaks when the sixth step would be Done again. The limit of 8 ends
    // the walk if the order runs in a circle that never returns to Done.
    for (HWND at = windows.done; seen.tabOrder.size() < 8;) {
        seen.tabOrder.push_back(GetDlgCtrlID(at));
        at = GetNextDlgTabItem(dialog, at, FALSE);
        if (at == windows.done || at == nullptr) break;
    }
    seen.focus = GetDlgCtrlID(windows_ui_test::FocusOf(dialog));
    seen.barPosition = static_cast<int>(WindowScript::Send(windows.progress, PBM_GETPOS));
    // FALSE asks for the upper end of the range; TRUE would give the lower one.
    seen.barHigh = static_cast<int>(WindowScript::Send(windows.progress, PBM_GETRANGE, FALSE));
    seen.bigIcon = WindowScript::Send(dialog, WM_GETICON, ICON_BIG) != 0;
    seen.smallIcon = WindowScript::Send(dialog, WM_GETICON, ICON_SMALL) != 0;
    // Read-only is what typing shows; the style bit is the control's own business.
    WindowScript::Send(windows.file, WM_CHAR, L'x', 1);
    // The box was empty before, as the table demands, so text in it now can only be the letter
    // just sent.
    seen.fileTakesTyping = !TextOfControl(windows.file).empty();
    return seen;
}

TEST(MainDialog, IsBuiltFromItsTemplateWithEveryControlInPlaceAndFocusOnDone) {
    CDownloadDlg dialog;
    SeenDialog seen;
    WindowScript script([&](WindowScript& self) {
        if (const HWND shown = windows_ui_test::WaitForMainDialog(self))
            seen = LookAtControls(shown);
    });
    dialog.DoModal();

    EXPECT_EQ(seen.title, "BrindleCast");
    // Masked first, so the other style bits the system or the template sets do not matter, and
    // compared with the full set, so that each of the four must be there.
    EXPECT_EQ(seen.style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
              static_cast<DWORD>(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_EQ(seen.style & WS_THICKFRAME, 0u) << "no sizing border";
    EXPECT_TRUE(seen.extendedStyle & WS_EX_APPWINDOW);
    EXPECT_EQ(seen.complaints, std::vector<std::string>());
    // The progress bar, 1001, is not in the list because the Tab key passes over it.
    EXPECT_EQ(seen.tabOrder, (std::vector<int>{IDOK, 1000, 1002, 1003, 1004}));
    EXPECT_EQ(seen.focus, IDOK);
    EXPECT_EQ(seen.barPosition, 0);
    EXPECT_EQ(seen.barHigh, 100);
    EXPECT_TRUE(seen.bigIcon);
    EXPECT_TRUE(seen.smallIcon);
    EXPECT_FALSE(seen.fileTakesTyping);
}

// The window menu as the system keeps it: its own items, then a separator and the About item.
struct SeenMenu {
    int count = 0;
    bool separatorBeforeLast = false;
    UINT lastId = 0;
    std::string lastText;
    bool closeItem = false;
};

// FALSE asks for the window's own copy of the menu, the one with the added items; TRUE would reset
// it to the system's default.
SeenMenu LookAtMenu(HWND dialog) {
    SeenMenu seen;
    const HMENU menu = GetSystemMenu(dialog, FALSE);
    if (menu == nullptr) return seen;
    seen.count = GetMenuItemCount(menu);
    // With fewer than two items there is no item before the last to ask about, and the starting
    // values make the test fail.
    if (seen.count < 2) return seen;
    // Positions count from zero, so with 9 items the separator is expected at 7 and the About item
    // at 8.
    seen.separatorBeforeLast = (GetMenuState(menu, seen.count - 2, MF_BYPOSITION) & MF_SEPARATOR);
    seen.lastId = GetMenuItemID(menu, seen.count - 1);
    wchar_t text[128] = {};
    GetMenuStringW(menu, seen.count - 1, text, 128, MF_BYPOSITION);
    seen.lastText = windows_ui_test::Utf8(text);
    // GetMenuState gives -1 when the menu has no such command, so every other value, greyed items
    // included, means that Close is there.
    seen.closeItem = GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) != static_cast<UINT>(-1);
    return seen;
}

TEST(MainDialogWindowMenu, EndsWithASeparatorAndTheAboutItem) {
    CDownloadDlg dialog;
    SeenMenu seen;
    WindowScript script([&](WindowScript& self) {
        if (const HWND shown = windows_ui_test::WaitForMainDialog(self)) seen = LookAtMenu(shown);
    });
    dialog.DoModal();

    EXPECT_TRUE(seen.closeItem) << "the system's own items stay";
    EXPECT_TRUE(seen.separatorBeforeLast);
    EXPECT_EQ(seen.lastId, kAboutItem);
    EXPECT_EQ(seen.lastText, "&About Brindlecast...");
}

// What the About box showed, and how the main dialog was around it.
struct SeenAbout {
    bool opened = false;
    HWND owner = nullptr;
    bool versionLine = false;
    bool okButton = false;
    bool iconShown = false;
    bool mainDisabledMeanwhile = false;
    bool closed = false;
    bool mainAsBefore = false;
};

// The type bits mean something else in controls of other classes, so a match alone proves nothing.
// The control must also answer STM_GETICON with an icon.
bool ShowsAnIcon(HWND dialog) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
        if ((style & SS_TYPEMASK) == SS_ICON && WindowScript::Send(child, STM_GETICON) != 0)
            return true;
    }
    return false;
}

// The whole text must match, not a part of it, and only static controls are looked at, so a button
// with the same words does not count.
bool HasStaticReading(HWND dialog, const std::string& text) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (windows_ui_test::ClassOf(child) == L"Static" && TextOfControl(child) == text)
            return true;
    }
    return false;
}

// The parameter is the command value as WM_SYSCOMMAND carries it, low bits included.
class MainDialogAboutCommand : public testing::TestWithParam<unsigned> {};

TEST_P(MainDialogAboutCommand, OpensTheAboutBoxOverTheDialogAndLeavesItAsItWas) {
    CDownloadDlg dialog;
    SeenAbout seen;
    WindowScript script([&](WindowScript& self) {
        const HWND shown = windows_ui_test::WaitForMainDialog(self);
        if (shown == nullptr) return;
        const MainWindows windows(shown);
        // A mark to find again after the About box has closed, as a sign that the main dialog's
        // contents were left alone.
        windows_ui_test::SetTextOfControl(windows.target, "COM3:");
        // Posted because the About box runs its modal loop while the command is being handled. A
        // sent message would hold the script until the box closed, and the script is what closes
        // it.
        PostMessageW(shown, WM_SYSCOMMAND, GetParam(), 0);
        const HWND about = self.WaitForDialog(L"About Brindlecast");
        seen.opened = about != nullptr;
        if (!seen.opened) return;
        seen.owner = GetWindow(about, GW_OWNER);
        seen.versionLine = HasStaticReading(about, "Brindlecastr Version 1.3");
        seen.okButton = TextOfControl(GetDlgItem(about, IDOK)) == "OK";
        seen.iconShown = ShowsAnIcon(about);
        // Has to be read before OK is clicked, since a modal box disables its owner only as long
        // as it is up.
        seen.mainDisabledMeanwhile = !Enabled(shown);
        WindowScript::PostClick(about, IDOK);
        seen.closed = WindowScript::WaitUntil([&] { return !IsWindow(about); });
        // Looked at only once the box's window is gone, because until then the main dialog may
        // still be disabled. Both of its buttons must work again, too.
        seen.mainAsBefore = IsWindowVisible(shown) && Enabled(shown) &&
                            TextOfControl(windows.target) == "COM3:" && Enabled(windows.go) &&
                            Enabled(windows.done);
    });
    dialog.DoModal();

    ASSERT_TRUE(seen.opened);
    EXPECT_NE(seen.owner, nullptr);
    EXPECT_TRUE(seen.versionLine);
    EXPECT_TRUE(seen.okButton);
    EXPECT_TRUE(seen.iconShown);
    EXPECT_TRUE(seen.mainDisabledMeanwhile);
    EXPECT_TRUE(seen.closed);
    EXPECT_TRUE(seen.mainAsBefore);
}

// The system keeps the low four bits of a window-menu command for itself.
INSTANTIATE_TEST_SUITE_P(LowBits, MainDialogAboutCommand, testing::Values(0x10u, 0x13u, 0x1Fu),
                         [](const testing::TestParamInfo<unsigned>& info) {
                             // The names carry the values in decimal: Command16, Command19 and
                             // Command31. Masked with 0xFFF0, each of the three is 0x10, the About
                             // item.
                             return "Command" + std::to_string(info.param);
                         });

// Takes the dialog through one life: a foreign command, minimizing, restoring and closing. Each
// step waits for its effect before the next is posted, so that the icon is asked for while the
// dialog really is minimized.
TEST(MainDialogWindowMenu, OtherCommandsAreTheSystemsAndTheMinimizedDialogOffersItsIcon) {
    CDownloadDlg dialog;
    bool minimized = false;
    LRESULT dragIcon = 0;
    LRESULT bigIcon = 0;
    bool restored = false;
    bool aboutOpened = false;
    WindowScript script([&](WindowScript& self) {
        const HWND shown = windows_ui_test::WaitForMainDialog(self);
        if (shown == nullptr) return;
        // A command next to the About item's is not the About item.
        PostMessageW(shown, WM_SYSCOMMAND, 0x20, 0);
        // That nothing opens can only be shown by waiting for it. The short limit is spent in full
        // whenever the test passes, so it is kept well below a normal wait. 0x20 stays 0x20 with
        // the low four bits masked off, so it cannot be taken for 0x10.
        aboutOpened =
            self.WaitForDialog(L"About Brindlecast", std::chrono::milliseconds(500)) != nullptr;
        PostMessageW(shown, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        minimized = WindowScript::WaitUntil([&] { return IsIconic(shown) != FALSE; });
        // The system sends this message to a minimized window to learn which icon to show while it
        // is dragged.
        dragIcon = WindowScript::Send(shown, WM_QUERYDRAGICON);
        bigIcon = WindowScript::Send(shown, WM_GETICON, ICON_BIG);
        PostMessageW(shown, WM_SYSCOMMAND, SC_RESTORE, 0);
        restored = WindowScript::WaitUntil([&] { return IsIconic(shown) == FALSE; });
        PostMessageW(shown, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    // SC_CLOSE ends the dialog the way Cancel does.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);

    EXPECT_FALSE(aboutOpened);
    EXPECT_TRUE(minimized);
    EXPECT_NE(dragIcon, 0);
    // Holds only together with the check above it: two null handles would be equal as well.
    EXPECT_EQ(dragIcon, bigIcon) << "the icon dragged is the window's own";
    EXPECT_TRUE(restored);
}

// In screen coordinates, so rectangles of different windows can be compared. If the call fails the
// rectangle stays all zero, which the tests catch by asking for right > left.
RECT WindowRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// Twice the centre, to stay in whole pixels.
POINT DoubleCentre(const RECT& rect) { return {rect.left + rect.right, rect.top + rect.bottom}; }

// The centres are doubled, so a difference of 2 is one whole pixel, which allows for rounding when
// an odd size is halved. A window from 100 to 301 in an area from 0 to 400 gives 401 against 400
// and passes; one from 102 to 301 gives 403 and does not.
bool CentredOn(const RECT& inner, const RECT& outer) {
    const POINT a = DoubleCentre(inner);
    const POINT b = DoubleCentre(outer);
    return std::abs(a.x - b.x) <= 2 && std::abs(a.y - b.y) <= 2;
}

TEST(MainDialogPlacement, TheDialogIsCentredOnTheScreenAndTheAboutBoxOnTheDialog) {
    CDownloadDlg dialog;
    RECT main{};
    RECT about{};
    RECT workArea{};
    // The work area is the screen without the taskbar, so its centre can differ from that of the
    // full screen.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    WindowScript script([&](WindowScript& self) {
        const HWND shown = windows_ui_test::WaitForMainDialog(self);
        if (shown == nullptr) return;
        // Taken before the About box is opened, and the dialog is not moved afterwards, so it
        // still holds when the two are compared.
        main = WindowRect(shown);
        PostMessageW(shown, WM_SYSCOMMAND, kAboutItem, 0);
        const HWND box = self.WaitForDialog(L"About Brindlecast");
        if (box == nullptr) return;
        about = WindowRect(box);
        WindowScript::PostClick(box, IDOK);
    });
    dialog.DoModal();

    EXPECT_GT(main.right, main.left);
    EXPECT_TRUE(CentredOn(main, workArea))
        << main.left << "," << main.top << " in " << workArea.right << "x" << workArea.bottom;
    EXPECT_GT(about.right, about.left);
    EXPECT_TRUE(CentredOn(about, main)) << about.left << "," << about.top;
}

// What a right-click opened.
struct SeenPopUp {
    bool opened = false;
    POINT at{};
    POINT clicked{};
    bool closeItem = false;
    unsigned lastId = 0;
    bool aboutOpened = false;
};

TEST(MainDialogWindowMenu, ARightClickOnTheBackgroundOpensItAtThePointer) {
    CDownloadDlg dialog;
    SeenPopUp seen;
    WindowScript script([&](WindowScript& self) {
        const HWND shown = windows_ui_test::WaitForMainDialog(self);
        if (shown == nullptr) return;
        // A corner of the client area, away from every control.
        POINT point{3, 3};
        // Makes sure that the click would land on the dialog itself. Were a control at this point,
        // the script would stop here and the test would fail on opened, not on a misleading
        // position.
        if (ChildWindowFromPointEx(shown, point, CWP_SKIPINVISIBLE) != shown) return;
        seen.clicked = point;
        // The mouse messages carry client coordinates, while the menu's place is read in screen
        // coordinates; clicked is converted so that the two can be compared.
        ClientToScreen(shown, &seen.clicked);
        PostMessageW(shown, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(point.x, point.y));
        PostMessageW(shown, WM_RBUTTONUP, 0, MAKELPARAM(point.x, point.y));
        // #32768 is the system's window class for menus. A pop-up menu is a window of its own, not
        // a child of the dialog, so it is looked for by class.
        const HWND popUp = self.WaitForWindow(
            [](HWND window) { return windows_ui_test::ClassOf(window) == L"#32768"; });
        seen.opened = popUp != nullptr;
        if (!seen.opened) return;
        const RECT placed = WindowRect(popUp);
        seen.at = {placed.left, placed.top};
        // The menu's window is asked for the menu it shows, so the items checked are those the
        // user sees, whichever way the dialog came by the menu.
        const auto menu = reinterpret_cast<HMENU>(WindowScript::Send(popUp, MN_GETHMENU));
        const int count = GetMenuItemCount(menu);
        for (int i = 0; i < count; ++i)
            seen.closeItem = seen.closeItem || GetMenuItemID(menu, i) == SC_CLOSE;
        // GetMenuItemCount gives -1 for a bad menu handle; the loop then does not run and this
        // test keeps lastId at 0.
        if (count > 0) seen.lastId = GetMenuItemID(menu, count - 1);
        // Up from the top wraps round to the last item.
        PostKey(popUp, VK_UP);
        // Chooses the last item by keyboard, which shows that the command picked from the pop-up
        // reaches the dialog and not just that the item is listed.
        PostKey(popUp, VK_RETURN);
        const HWND about = self.WaitForDialog(L"About Brindlecast");
        seen.aboutOpened = about != nullptr;
        if (about != nullptr) WindowScript::PostClick(about, IDOK);
    });
    dialog.DoModal();

    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(seen.at.x, seen.clicked.x);
    EXPECT_EQ(seen.at.y, seen.clicked.y);
    EXPECT_TRUE(seen.closeItem);
    EXPECT_EQ(seen.lastId, kAboutItem);
    EXPECT_TRUE(seen.aboutOpened);
}

// A way of ending the dialog, and the result it must end with.
struct EndCase {
    // Becomes part of the test's name, where GoogleTest takes letters, digits and underscores but
    // no spaces.
    const char* name;
    // Called by the script with the dialog up and both boxes filled in. A plain function pointer
    // is enough because the lambdas below capture nothing.
    void (*end)(const MainWindows& windows);
    int result;
};

class MainDialogEnd : public testing::TestWithParam<EndCase> {
  protected:
    testing_support::TempFolder folder;
};

// The target is an empty file that already exists, so an empty read afterwards means that nothing
// was written; had the file been missing, ReadFileBytes would give "<missing>". Both boxes hold
// usable names, so a transfer wrongly started would not fail merely for want of input.
TEST_P(MainDialogEnd, EndsTheModalRunWithItsResultAndStartsNoTransfer) {
    const std::string device = folder.Write("device", "");
    const std::string source = folder.Write("main.hex", "S9030000FC\r\n");
    CDownloadDlg dialog;
    WindowScript script([&](WindowScript& self) {
        const HWND shown = windows_ui_test::WaitForMainDialog(self);
        if (shown == nullptr) return;
        const MainWindows windows(shown);
        windows_ui_test::SetTextOfControl(windows.file, source);
        windows_ui_test::SetTextOfControl(windows.target, device + ":");
        GetParam().end(windows);
        // Keeps the script alive until the dialog is gone, so that the result checked below is the
        // one the case's own action led to.
        WindowScript::WaitUntil([&] { return !IsWindow(shown); });
    });
    EXPECT_EQ(dialog.DoModal(), GetParam().result);
    EXPECT_EQ(testing_support::ReadFileBytes(device), "");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MainDialogEnd,
    testing::Values(
        EndCase{"Done", [](const MainWindows& w) { WindowScript::PostClick(w.dialog, IDOK); },
                IDOK},
        // Enter in a text box presses the default button, Done; it is no Go!.
        EndCase{"EnterInTheTargetBox",
                [](const MainWindows& w) {
                    // WM_NEXTDLGCTL with TRUE moves the focus to the control whose handle is
                    // given, and lets the dialog manager keep its default button in step, which
                    // SetFocus alone would not. It is sent, so the focus is in place before Enter
                    // is posted.
                    WindowScript::Send(w.dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(w.target),
                                       TRUE);
                    PostKey(w.target, VK_RETURN);
                },
                IDOK},
        EndCase{"Escape", [](const MainWindows& w) { PostKey(w.done, VK_ESCAPE); }, IDCANCEL},
        EndCase{"CloseBox", [](const MainWindows& w) { PostMessageW(w.dialog, WM_CLOSE, 0, 0); },
                IDCANCEL},
        EndCase{"WindowMenuClose",
                [](const MainWindows& w) { PostMessageW(w.dialog, WM_SYSCOMMAND, SC_CLOSE, 0); },
                IDCANCEL}),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

}  // namespace
