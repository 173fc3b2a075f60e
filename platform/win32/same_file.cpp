// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/same_file.h"

#include "platform/file_error.h"
#include "platform/win32/long_path.h"
#include "platform/win32/port_names.h"
#include "platform/win32/unique_handle.h"

namespace platform {

namespace {

bool IsSlash(char c) { return c == '\\' || c == '/'; }

bool IsInDeviceNamespace(const std::string& path) {
    return path.size() >= 4 && IsSlash(path[0]) && IsSlash(path[1]) && path[2] == '.' &&
           IsSlash(path[3]);
}

bool SameIdentity(const BY_HANDLE_FILE_INFORMATION& one, const BY_HANDLE_FILE_INFORMATION& other) {
    return one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
           one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
}

}  // namespace

bool IsSameFile(HANDLE handle, const std::string& path) {
    if (::GetFileType(handle) != FILE_TYPE_DISK) return false;
    // Nor is a name in the device namespace (\\.\pipe\..., \\.\COM12) or a port's name a
    // file: opening it to look would take a pipe's instance or open the port.
    if (IsInDeviceNamespace(path) || IsSerialPortName(path) || IsPrinterPortName(path))
        return false;
    std::wstring wide;
    try {
        wide = OpenablePath(path);
    } catch (const FileError&) {
        // A path the system cannot name is no file the handle could be.
        return false;
    }
    // No access asked, and every kind of sharing granted: looking disturbs no one who has
    // the file open, ourselves included.
    const UniqueHandle named(
        ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!named) return false;
    BY_HANDLE_FILE_INFORMATION opened{};
    BY_HANDLE_FILE_INFORMATION found{};
    return ::GetFileInformationByHandle(handle, &opened) &&
           ::GetFileInformationByHandle(named.Get(), &found) && SameIdentity(opened, found);
}

}  // namespace platform
