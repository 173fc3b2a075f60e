/*
 * Converts text between UTF-8 and UTF-16 through the system's conversion calls. Each direction
 * measures the result first, then fills a string of exactly that size.
 */
#include "platform/win32/utf8_utf16.h"

#include <windows.h>

#include <climits>
#include <stdexcept>

namespace platform {

namespace {

// The system calls take int lengths, so a longer text is refused here before the cast could cut
// its length.
int CheckedLength(size_t length) {
    if (length > static_cast<size_t>(INT_MAX)) throw std::length_error("text too long to convert");
    return static_cast<int>(length);
}

}  // namespace

std::wstring WideFromUtf8(const std::string& text) {
    // A length of 0 is an error to the system call, so empty text never reaches it.
    if (text.empty()) return {};
    const int length = CheckedLength(text.size());
    const int wide = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring result(static_cast<size_t>(wide), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, result.data(), wide);
    return result;
}

// The explicit length means text needs no terminator, and embedded nulls are converted like other
// characters.
std::string Utf8FromWide(const wchar_t* text, size_t length) {
    if (length == 0) return {};
    const int wide = CheckedLength(length);
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, wide, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, wide, result.data(), bytes, nullptr, nullptr);
    return result;
}

std::string Utf8FromWide(const std::wstring& text) {
    return Utf8FromWide(text.data(), text.size());
}

}  // namespace platform
