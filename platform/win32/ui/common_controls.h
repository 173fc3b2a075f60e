// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform::win32_ui {

// Registers the common controls that the program's dialog templates name (the progress
// bar), once per process, before the first dialog is made from them. Raises
// std::logic_error when the system refuses.
void RequireCommonControls();

}  // namespace platform::win32_ui
