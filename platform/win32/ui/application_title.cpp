/*
 * Derives the title from the running executable's path on each call, with a fixed word when no
 * name is left.
 */
#include "platform/win32/ui/application_title.h"

#include <windows.h>

#include <vector>

#include "platform/win32/ui/wide_text.h"

namespace platform::win32_ui {

std::string ApplicationTitle() {
    std::vector<wchar_t> path(MAX_PATH);
    DWORD length = 0;
    // A result equal to the buffer's size means the path was cut short, so the room doubles from
    // 260, ending at 33280.
    while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
               path.size() &&
           path.size() < 32768) {
        path.resize(path.size() * 2);
    }
    std::wstring name(path.data(), length);
    const size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) name.erase(0, slash + 1);
    const size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos && dot > 0) name.erase(dot);
    return name.empty() ? "brindlecast" : Narrow(name);
}

}  // namespace platform::win32_ui
