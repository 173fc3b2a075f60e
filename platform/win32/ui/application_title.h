#pragma once

#include <string>

namespace platform::win32_ui {

// The application's title: the base name of its executable file, without the extension.
std::string ApplicationTitle();

}  // namespace platform::win32_ui
