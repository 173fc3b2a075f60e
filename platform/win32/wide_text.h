// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Texts are UTF-8 inside the program and UTF-16 at the system's wide-character functions.

// The UTF-16 form of text, or nothing when text is not valid UTF-8.
std::optional<std::wstring> WideFromUtf8(std::string_view text);

// The UTF-8 form of what the system said; a lone surrogate becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view text);

// The UTF-16 form of a path for the system. Raises a FileError of cause bad path when the
// path holds a NUL byte or is not valid UTF-8: a converted stand-in would name another file.
std::wstring WidePath(const std::string& path);

}  // namespace platform
