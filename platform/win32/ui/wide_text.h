// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform::win32_ui {

// A text of the user interface (UTF-8) as the system's W functions show it. Unlike a path,
// which must name exactly one file, a text is shown whatever bytes it holds: a sequence that
// is no UTF-8 is shown as U+FFFD. The other way is platform::Utf8FromWide.
std::wstring Widen(const std::string& text);

}  // namespace platform::win32_ui
