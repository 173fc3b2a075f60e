#include "platform/win32/ui/resource_text.h"

#include <windows.h>

#include "platform/win32/ui/wide_text.h"

namespace platform::win32_ui {

std::string LoadResourceString(int id) {
    // Asked for no buffer, the system hands out the text in place, whatever its length.
    const wchar_t* text = nullptr;
    const int length = LoadStringW(GetModuleHandleW(nullptr), static_cast<UINT>(id),
                                   reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || text == nullptr) return {};
    return Narrow(std::wstring(text, static_cast<size_t>(length)));
}

}  // namespace platform::win32_ui
