// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform::win32_ui {

// A file-open dialog's filter written "text|patterns|text|patterns||" as the system's
// common dialog takes it: each text and its patterns closed by a NUL, the whole list by a
// second one. Reading stops at the first empty text, and an entry without patterns is left
// out, since the system would pair its text with the next entry's.
std::wstring SystemFileFilter(const std::string& filter);

}  // namespace platform::win32_ui
