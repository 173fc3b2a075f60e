// Shows the main dialog and the About box from their resource templates through the system's
// dialog manager, checks their controls by id, saves a screenshot of each into FOLDER and
// closes them again. Exit status 0 only when both dialogs were built, every check held and
// both screenshots were written.
//
//   dialog_smoke FOLDER
#include <windows.h>
//
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "window_capture.h"

namespace {

constexpr UINT_PTR kCaptureTimer = 1;
// Long enough for the first paint of every control.
constexpr UINT kCaptureDelayMs = 500;

struct ExpectedControl {
    int id;
    const wchar_t* window_class;
    const wchar_t* text;  // nullptr: the class keeps no window text
    DWORD style;          // bits that must be set
    bool bordered;        // must show a border
    bool read_only;
};

struct ExpectedDialog {
    int id;
    const wchar_t* title;
    DWORD extended_style;  // bits that must be set
    bool shows_icon;       // a static control shows icon group 128
    std::vector<ExpectedControl> controls;
    const wchar_t* screenshot;
};

const ExpectedDialog kDialogs[] = {
    {102,
     L"BrindleCast",
     WS_EX_APPWINDOW,
     false,
     {
         {IDOK, L"Button", L"&Done", WS_TABSTOP | BS_DEFPUSHBUTTON, false, false},
         {1000, L"Edit", L"", WS_TABSTOP | ES_AUTOHSCROLL, true, true},
         {1001, PROGRESS_CLASSW, nullptr, 0, false, false},
         {1002, L"Button", L"&Go!", WS_TABSTOP, false, false},
         {1003, L"Edit", L"", WS_TABSTOP | ES_AUTOHSCROLL, true, false},
         {1004, L"Button", L"&Pick File", WS_TABSTOP, false, false},
     },
     L"main_dialog.png"},
    {100,
     L"About Brindlecast",
     0,
     true,
     {{IDOK, L"Button", L"OK", WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, false, false}},
     L"about_box.png"},
};

struct Smoke {
    const ExpectedDialog* expected;
    std::wstring screenshot;
    std::vector<std::string> failures;
};

std::string Narrow(const std::wstring& text) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring WindowText(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

void CheckControl(HWND dialog, const ExpectedControl& expected, Smoke& smoke) {
    const std::string where = "control " + std::to_string(expected.id);
    const HWND control = GetDlgItem(dialog, expected.id);
    if (!control) {
        smoke.failures.push_back(where + " is missing");
        return;
    }
    wchar_t window_class[64] = {};
    GetClassNameW(control, window_class, 64);
    if (lstrcmpiW(window_class, expected.window_class) != 0)
        smoke.failures.push_back(where + " is a " + Narrow(window_class));
    if (expected.text && WindowText(control) != expected.text)
        smoke.failures.push_back(where + " reads '" + Narrow(WindowText(control)) + "'");
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
    if ((style & expected.style) != expected.style || !(style & WS_VISIBLE))
        smoke.failures.push_back(where + " has style " + std::to_string(style));
    // Edit and progress controls turn a border style into a sunken edge of their own.
    const DWORD extended = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_EXSTYLE));
    const bool border = (style & WS_BORDER) || (extended & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
    if (expected.bordered && !border) smoke.failures.push_back(where + " has no border");
    // Read-only is what typing shows; the style bit is the control's own business.
    if (expected.read_only) {
        SendMessageW(control, WM_CHAR, L'x', 1);
        if (!WindowText(control).empty()) smoke.failures.push_back(where + " takes typing");
    }
}

bool ShowsIcon(HWND dialog) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
        if ((style & SS_TYPEMASK) == SS_ICON && SendMessageW(child, STM_GETICON, 0, 0)) return true;
    }
    return false;
}

void CheckDialog(HWND dialog, Smoke& smoke) {
    const ExpectedDialog& expected = *smoke.expected;
    if (WindowText(dialog) != expected.title)
        smoke.failures.push_back("the title reads '" + Narrow(WindowText(dialog)) + "'");
    const DWORD extended = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE));
    if ((extended & expected.extended_style) != expected.extended_style)
        smoke.failures.push_back("extended style " + std::to_string(extended));
    if (expected.shows_icon && !ShowsIcon(dialog)) smoke.failures.push_back("no icon shown");
    for (const ExpectedControl& control : expected.controls) CheckControl(dialog, control, smoke);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG: {
            auto* smoke = reinterpret_cast<Smoke*>(lparam);
            SetWindowLongPtrW(dialog, DWLP_USER, lparam);
            CheckDialog(dialog, *smoke);
            if (!SetTimer(dialog, kCaptureTimer, kCaptureDelayMs, nullptr)) {
                smoke->failures.push_back("no timer for the screenshot");
                EndDialog(dialog, 0);
            }
            return TRUE;
        }
        case WM_TIMER: {
            auto* smoke = reinterpret_cast<Smoke*>(GetWindowLongPtrW(dialog, DWLP_USER));
            KillTimer(dialog, kCaptureTimer);
            std::string error;
            if (!windows_test::SaveWindowAsPng(dialog, smoke->screenshot, &error))
                smoke->failures.push_back("screenshot: " + error);
            EndDialog(dialog, 0);
            return TRUE;
        }
    }
    return FALSE;
}

// Returns false when the dialog could not be shown or a check failed, with every complaint
// printed.
bool CheckDialogTemplate(const ExpectedDialog& expected, const std::wstring& folder) {
    Smoke smoke{&expected, folder + L"\\" + expected.screenshot, {}};
    const INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(expected.id),
                                           nullptr, DialogProc, reinterpret_cast<LPARAM>(&smoke));
    if (result == -1)
        smoke.failures.push_back("DialogBoxParam failed (error " + std::to_string(GetLastError()) +
                                 ")");
    for (const std::string& failure : smoke.failures)
        std::fprintf(stderr, "dialog %d: %s\n", expected.id, failure.c_str());
    if (!smoke.failures.empty()) return false;
    std::printf("dialog %d checked, screenshot %s\n", expected.id,
                Narrow(smoke.screenshot).c_str());
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dialog_smoke FOLDER\n");
        return 2;
    }
    const INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_PROGRESS_CLASS};
    if (!InitCommonControlsEx(&controls)) {
        std::fprintf(stderr, "the common controls did not initialise\n");
        return 1;
    }
    bool passed = true;
    for (const ExpectedDialog& expected : kDialogs)
        passed &= CheckDialogTemplate(expected, argv[1]);
    return passed ? 0 : 1;
}
