// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>
//
#include <vector>

#include "platform/ui/application.h"
#include "platform/win32/ui/common_controls.h"
#include "platform/win32/wide_text.h"

namespace platform {

// Runs the message loop of the program and derives its title from the executable's name. The loop
// starts only if InitInstance succeeds; otherwise the exit code is returned at once. WM_QUIT ends
// it with the code it carries, a failing GetMessageW with 1.
int Application::Run() {
    if (!InitInstance()) return exitCode_;
    MSG message;
    BOOL got;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0 && got != -1) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return got == 0 ? static_cast<int>(message.wParam) : 1;
}

// The system shows the version from the program's version resource.
void Application::SetVersion(const std::string&) {}

// Desktops here take a program's name and icon from the program itself.
void Application::SetDesktopEntry(const std::string&) {}

void Application::RequireSystemReady() { win32_ui::RequireCommonControls(); }

std::string ApplicationTitle() {
    std::vector<wchar_t> path(MAX_PATH);
    DWORD length = 0;
    // A length equal to the buffer size means the path was cut, so the buffer doubles from 260
    // until the path fits or 32768 is reached.
    while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
               path.size() &&
           path.size() < 32768) {
        path.resize(path.size() * 2);
    }
    std::wstring name(path.data(), length);
    const size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) name.erase(0, slash + 1);
    const size_t dot = name.find_last_of(L'.');
    // Only the last extension goes: "my.app.exe" gives "my.app". A leading dot stays, or the name
    // would become empty.
    if (dot != std::wstring::npos && dot > 0) name.erase(dot);
    return name.empty() ? "brindlecast" : Utf8FromWide(name);
}

}  // namespace platform
