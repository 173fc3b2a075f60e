// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/wide_text.h"

#include <windows.h>

#include <climits>

#include "platform/file_error.h"
#include "platform/path_text.h"

namespace platform {

// Converts text between UTF-8 and UTF-16 with the Windows functions, each time in two calls: the
// first, given no buffer, returns the length needed, and the second fills a string of that size.
// Malformed UTF-8 gives no value, which WidePath turns into a FileError, whereas Utf8FromWide
// shows a failed measurement only as an empty string.
std::optional<std::wstring> WideFromUtf8(std::string_view text) {
    // The system function fails on a size of 0, so without this an empty text would pass for
    // invalid UTF-8.
    if (text.empty()) return std::wstring();
    if (text.size() > INT_MAX) return std::nullopt;
    const int size = static_cast<int>(text.size());
    const int length =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring wide(static_cast<size_t>(length), L'\0');
    if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(),
                              length) != length)
        return std::nullopt;
    return wide;
}

std::string Utf8FromWide(std::wstring_view text) {
    if (text.empty() || text.size() > INT_MAX) return {};
    const int size = static_cast<int>(text.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string narrow(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::wstring WidePath(const std::string& path) {
    RequireWholePath(path);
    std::optional<std::wstring> wide = WideFromUtf8(path);
    if (!wide)
        throw FileError(FileErrorCause::BadPath, path, 0,
                        "It is not valid UTF-8 text, so it names no file the system knows.");
    return *std::move(wide);
}

}  // namespace platform
