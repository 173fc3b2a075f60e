#pragma once

#include <string>

namespace platform::win32_ui {

// Texts are UTF-8 inside the program and UTF-16 at the system's W functions. A byte
// sequence that is no UTF-8 becomes U+FFFD, and a lone surrogate from the system likewise,
// so that a text always converts.
std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);

}  // namespace platform::win32_ui
