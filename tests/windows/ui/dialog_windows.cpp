// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialog_windows.h"

#include <vector>

namespace windows_ui_test {

namespace {

// The control of a message box that shows its text, as the system makes boxes.
constexpr int kBoxTextId = 0xFFFF;

// Direct children only, in z-order from the top: GW_CHILD gives the first and GW_HWNDNEXT each
// following sibling.
std::vector<HWND> ChildrenOf(HWND window) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

}  // namespace

// The ids are those of the dialog's template. GetDlgItem gives null for an id the dialog lacks, so
// a missing control shows up as a null member and not as a failure here.
MainWindows::MainWindows(HWND dialog)
    : dialog(dialog),
      done(GetDlgItem(dialog, IDOK)),
      go(GetDlgItem(dialog, 1002)),
      pick(GetDlgItem(dialog, 1004)),
      file(GetDlgItem(dialog, 1000)),
      target(GetDlgItem(dialog, 1003)),
      progress(GetDlgItem(dialog, 1001)) {}

HWND WaitForMainDialog(const WindowScript& script) { return script.WaitForDialog(L"BrindleCast"); }

bool IsMessageBox(HWND window) {
    // #32770 is the system's window class for dialogs, which message boxes share, so the class
    // alone does not decide.
    if (ClassOf(window) != L"#32770" || GetDlgItem(window, kBoxTextId) == nullptr) return false;
    // The About box's template gives its statics the same id.
    const std::wstring title = TextOf(window);
    return title != L"About Brindlecast" && title != L"BrindleCast";
}

HWND WaitForMessageBox(const WindowScript& script) { return script.WaitForWindow(IsMessageBox); }

SeenBox Look(HWND box) {
    SeenBox seen;
    seen.caption = Utf8(TextOf(box));
    seen.text = Utf8(TextOf(GetDlgItem(box, kBoxTextId)));
    seen.owner = GetWindow(box, GW_OWNER);
    // Hidden buttons are skipped, so only what the user can press is counted. OK with Cancel gives
    // buttons == 2 and okOnly false; a lone Cancel gives one button but leaves ok false.
    int buttons = 0;
    bool ok = false;
    for (HWND child : ChildrenOf(box)) {
        if (!IsWindowVisible(child)) continue;
        const std::wstring name = ClassOf(child);
        if (name == L"Button") {
            ++buttons;
            ok = ok || GetDlgCtrlID(child) == IDOK;
        }
        // The low style bits name the kind of static control. The control must also hand out an
        // icon, so an icon control left empty does not count.
        const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
        if (name == L"Static" && (style & SS_TYPEMASK) == SS_ICON &&
            WindowScript::Send(child, STM_GETICON) != 0)
            seen.hasIcon = true;
    }
    seen.okOnly = buttons == 1 && ok;
    return seen;
}

std::string TextOfControl(HWND control) { return Utf8(TextOf(control)); }

void SetTextOfControl(HWND control, const std::string& text) {
    const std::wstring wide = Wide(text);
    // Sent, not posted, so that wide outlives the control's use of the pointer.
    WindowScript::Send(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

bool Enabled(HWND window) { return IsWindowEnabled(window) != FALSE; }

}  // namespace windows_ui_test
