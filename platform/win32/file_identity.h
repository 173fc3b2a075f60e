#pragma once

#include <windows.h>

#include <string>

namespace platform {

// Whether path names the very file open on handle, by whatever name or link: the same
// volume and the same file index.
bool IsSameFile(HANDLE handle, const std::string& path);

}  // namespace platform
