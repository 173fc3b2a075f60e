// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/long_path.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>

#include "platform/win32/wide_text.h"

namespace platform {

namespace {

bool StartsWith(const std::wstring& text, const wchar_t* start) {
    return text.rfind(start, 0) == 0;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The separator is required, so the drive-relative C:name is no drive path here and LongPathForm
// leaves it unprefixed.
bool IsDrivePath(const std::wstring& path) {
    return path.size() >= 3 && std::iswalpha(path[0]) && path[1] == L':' && IsSeparator(path[2]);
}

bool IsSharePath(const std::wstring& path) {
    return path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
           !IsSeparator(path[2]) && path[2] != L'?' && path[2] != L'.';
}

bool HasPrefix(const std::wstring& path) {
    return StartsWith(path, L"\\\\?\\") || StartsWith(path, L"\\\\.\\") ||
           StartsWith(path, L"\\??\\");
}

std::wstring FullPath(const std::wstring& path) {
    // With no buffer the call returns the size needed including the final NUL; the second returns
    // the length without it. A length of size or more means the path grew between the calls, and
    // the caller's path comes back unchanged.
    const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return path;
    full.resize(length);
    return full;
}

}  // namespace

std::wstring LongPathForm(std::wstring fullPath) {
    // MAX_PATH is 260 and counts the final NUL, so 259 characters still pass as they are and 260
    // take the prefix.
    if (fullPath.size() < MAX_PATH || HasPrefix(fullPath)) return fullPath;
    const bool share = IsSharePath(fullPath);
    if (!share && !IsDrivePath(fullPath)) return fullPath;
    std::replace(fullPath.begin(), fullPath.end(), L'/', L'\\');
    // A share loses one of its two leading backslashes, the other following UNC: \\server\share
    // becomes \\?\UNC\server\share.
    return share ? L"\\\\?\\UNC" + fullPath.substr(1) : L"\\\\?\\" + fullPath;
}

std::wstring OpenablePath(const std::string& path) {
    std::wstring wide = WidePath(path);
    if (wide.size() < MAX_PATH || HasPrefix(wide)) return wide;
    // The prefix turns off the system's handling of . and .., of relative paths and of
    // trailing dots and spaces: the full path has had it already.
    return LongPathForm(FullPath(wide));
}

}  // namespace platform
