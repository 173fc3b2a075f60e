/*
 * Tells whether a path leads to an already open file by opening the path a second time, only to
 * query it, and comparing the identities the system reports for both handles.
 */
#include "platform/win32/file_identity.h"

#include "platform/win32/scoped_handle.h"
#include "platform/win32/utf8_utf16.h"

namespace platform {

bool IsSameFile(HANDLE handle, const std::string& path) {
    // No access asked, every sharing allowed: looking at a file never disturbs its users.
    const ScopedHandle named(::CreateFileW(
        WideFromUtf8(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION namedInfo{};
    BY_HANDLE_FILE_INFORMATION openedInfo{};
    // A path that cannot be opened or queried counts as a different file; no error is raised.
    if (!named || !::GetFileInformationByHandle(named.Get(), &namedInfo) ||
        !::GetFileInformationByHandle(handle, &openedInfo))
        return false;
    return namedInfo.dwVolumeSerialNumber == openedInfo.dwVolumeSerialNumber &&
           namedInfo.nFileIndexHigh == openedInfo.nFileIndexHigh &&
           namedInfo.nFileIndexLow == openedInfo.nFileIndexLow;
}

}  // namespace platform
