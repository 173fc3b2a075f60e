#include <windows.h>

#include <cwctype>
#include <string>
#include <vector>

#include "platform/device_wait.h"
#include "platform/file_error.h"
#include "platform/win32/utf8_utf16.h"

namespace platform {

namespace {

constexpr wchar_t kDevicePrefix[] = L"\\\\.\\";

// The name in the system's device namespace that path opens, such as COM3 for COM3 or
// \\.\COM3; empty for a path of the file system.
std::wstring DosDeviceName(const std::wstring& path) {
    const std::wstring prefix = kDevicePrefix;
    if (path.compare(0, prefix.size(), prefix) == 0) {
        const std::wstring name = path.substr(prefix.size());
        return name.find_first_of(L"\\/") == std::wstring::npos ? name : std::wstring();
    }
    // A bare name of the classic kind, which names the device in every folder: COM or LPT
    // and a number, or PRN.
    if (_wcsicmp(path.c_str(), L"PRN") == 0) return path;
    if (path.size() < 4 ||
        (_wcsnicmp(path.c_str(), L"COM", 3) != 0 && _wcsnicmp(path.c_str(), L"LPT", 3) != 0))
        return {};
    for (size_t i = 3; i < path.size(); ++i)
        if (!std::iswdigit(path[i])) return {};
    return path;
}

std::optional<DeviceWaitReason> DeviceNameObstacle(const std::wstring& name,
                                                   const std::string& path) {
    std::vector<wchar_t> target(1024);
    if (::QueryDosDeviceW(name.c_str(), target.data(), static_cast<DWORD>(target.size())) != 0)
        return std::nullopt;
    const DWORD error = ::GetLastError();
    if (error == ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return DeviceWaitReason::Appear;
    throw FileError::FromSystemError(static_cast<int>(error), path);
}

}  // namespace

std::optional<DeviceWaitReason> DeviceObstacle(const std::string& path, int accessMode) {
    const std::wstring wide = WideFromUtf8(path);
    if (const std::wstring name = DosDeviceName(wide); !name.empty())
        return DeviceNameObstacle(name, path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return DeviceWaitReason::Appear;
        if (error == ERROR_ACCESS_DENIED) return DeviceWaitReason::BecomeAccessible;
        throw FileError::FromSystemError(static_cast<int>(error), path);
    }
    const bool readOnly =
        (attributes & FILE_ATTRIBUTE_READONLY) != 0 && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    if (readOnly && (accessMode & kWriteAccess) != 0) return DeviceWaitReason::BecomeAccessible;
    return std::nullopt;
}

}  // namespace platform
