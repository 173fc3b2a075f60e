// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <string>
#include <vector>

#include "platform/device_wait.h"
#include "platform/file_error.h"
#include "platform/win32/port_names.h"
#include "platform/win32/long_path.h"
#include "platform/win32/wide_text.h"

namespace platform {

namespace {

constexpr char kDeviceNamespace[] = "\\\\.\\";

// A port is there when the system's device namespace has its name: QueryDosDevice tells
// without opening it, which its driver would notice.
std::optional<DeviceWaitReason> PortObstacle(const std::string& path) {
    // QueryDosDevice takes names without the namespace prefix. sizeof counts the closing null too,
    // so 5 - 1 = 4 characters go and \\.\COM10 is looked up as COM10.
    const std::string name =
        path.rfind(kDeviceNamespace, 0) == 0 ? path.substr(sizeof kDeviceNamespace - 1) : path;
    std::vector<wchar_t> target(1024);
    if (::QueryDosDeviceW(WidePath(name).c_str(), target.data(),
                          static_cast<DWORD>(target.size())) != 0)
        return std::nullopt;
    const DWORD error = ::GetLastError();
    // A target too long for the buffer still proves that the name exists, and the target itself is
    // not needed.
    if (error == ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return DeviceWaitReason::Appear;
    throw FileError::FromSystemError(static_cast<int>(error), path);
}

}  // namespace

// An empty result means nothing to wait for; an error that waiting is not known to cure is thrown.
// For a port only its presence is checked: one that another program holds gives no obstacle, and
// accessMode plays no part.
std::optional<DeviceWaitReason> DeviceObstacle(const std::string& path, int accessMode) {
    if (IsSerialPortName(path) || IsPrinterPortName(path)) return PortObstacle(path);
    const DWORD attributes = ::GetFileAttributesW(OpenablePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return DeviceWaitReason::Appear;
        if (error == ERROR_ACCESS_DENIED) return DeviceWaitReason::BecomeAccessible;
        throw FileError::FromSystemError(static_cast<int>(error), path);
    }
    // On a folder the read-only attribute does not forbid writing, so it is not counted there.
    const bool readOnly =
        (attributes & FILE_ATTRIBUTE_READONLY) != 0 && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    // A read-only file hinders only a caller that wants to write; for reading alone it gives no
    // obstacle.
    if (readOnly && (accessMode & kWriteAccess) != 0) return DeviceWaitReason::BecomeAccessible;
    return std::nullopt;
}

}  // namespace platform
