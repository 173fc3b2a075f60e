#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace platform::win32_ui {

// Runs the system's common dialog for choosing an existing file to open, owned by owner,
// starting from initialFileName (the current folder when empty) and listing files by filter,
// written "text|patterns|...||", its first entry selected. Returns the chosen file's full
// path, or nothing when the user cancelled. Raises std::runtime_error when the dialog
// cannot be shown.
std::optional<std::string> ChooseFileToOpen(HWND owner, const std::string& initialFileName,
                                            const std::string& filter);

}  // namespace platform::win32_ui
