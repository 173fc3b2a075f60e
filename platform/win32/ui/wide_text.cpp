// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/ui/wide_text.h"

#include <windows.h>

#include <climits>
#include <stdexcept>

namespace platform::win32_ui {

// The first conversion call only measures, the second fills a string of exactly that size. Empty
// text returns early because the system call treats a length of 0 as an error.
std::wstring Widen(const std::string& text) {
    if (text.empty()) return {};
    if (text.size() > static_cast<size_t>(INT_MAX))
        throw std::length_error("text too long to show");
    const int length = static_cast<int>(text.size());
    const int wide = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring out(static_cast<size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), wide);
    return out;
}

}  // namespace platform::win32_ui
