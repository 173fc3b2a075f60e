// Shows the main dialog from its resource template through the system's dialog manager,
// checks its controls by id, saves a screenshot and closes itself. Exit status 0 only when
// the dialog was built, every check held and the screenshot was written.
//
//   dialog_smoke SCREENSHOT.png
#include <windows.h>
//
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "window_capture.h"

namespace {

constexpr int kMainDialog = 102;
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

const ExpectedControl kControls[] = {
    {IDOK, L"Button", L"&Done", WS_TABSTOP | BS_DEFPUSHBUTTON, false, false},
    {1000, L"Edit", L"", WS_TABSTOP | ES_AUTOHSCROLL, true, true},
    {1001, PROGRESS_CLASSW, nullptr, 0, false, false},
    {1002, L"Button", L"&Go!", WS_TABSTOP, false, false},
    {1003, L"Edit", L"", WS_TABSTOP | ES_AUTOHSCROLL, true, false},
    {1004, L"Button", L"&Pick File", WS_TABSTOP, false, false},
};

struct Smoke {
    std::wstring screenshot;
    std::vector<std::string> failures;
    bool captured = false;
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

void CheckDialog(HWND dialog, Smoke& smoke) {
    if (WindowText(dialog) != L"BrindleCast")
        smoke.failures.push_back("the title reads '" + Narrow(WindowText(dialog)) + "'");
    const LONG_PTR extended = GetWindowLongPtrW(dialog, GWL_EXSTYLE);
    if (!(extended & WS_EX_APPWINDOW)) smoke.failures.push_back("the dialog is no app window");
    for (const ExpectedControl& expected : kControls) CheckControl(dialog, expected, smoke);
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
            smoke->captured = windows_test::SaveWindowAsPng(dialog, smoke->screenshot, &error);
            if (!smoke->captured) smoke->failures.push_back("screenshot: " + error);
            EndDialog(dialog, 0);
            return TRUE;
        }
    }
    return FALSE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dialog_smoke SCREENSHOT.png\n");
        return 2;
    }
    const INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_PROGRESS_CLASS};
    if (!InitCommonControlsEx(&controls)) {
        std::fprintf(stderr, "the common controls did not initialise\n");
        return 1;
    }
    Smoke smoke;
    smoke.screenshot = argv[1];
    const INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kMainDialog),
                                           nullptr, DialogProc, reinterpret_cast<LPARAM>(&smoke));
    if (result == -1) {
        std::fprintf(stderr, "DialogBoxParam failed (error %lu)\n", GetLastError());
        return 1;
    }
    for (const std::string& failure : smoke.failures) std::fprintf(stderr, "%s\n", failure.c_str());
    if (!smoke.failures.empty()) return 1;
    std::printf("dialog %d checked, screenshot %s\n", kMainDialog,
                Narrow(smoke.screenshot).c_str());
    return 0;
}
