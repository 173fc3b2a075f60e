#pragma once

#include <string>

namespace platform {

// Texts are UTF-8 inside the program and UTF-16 at the system's wide-character functions.
// Bytes that are not UTF-8, and lone surrogates, become U+FFFD.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const wchar_t* text, size_t length);
std::string Utf8FromWide(const std::wstring& text);

}  // namespace platform
