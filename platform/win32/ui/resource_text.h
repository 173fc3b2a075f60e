#pragma once

#include <string>

namespace platform::win32_ui {

// The program's string resource id as UTF-8, or an empty text when its table has none.
std::string LoadResourceString(int id);

}  // namespace platform::win32_ui
