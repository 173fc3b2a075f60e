// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/handle_source.h"

#include <windows.h>

#include <algorithm>

#include "platform/file_error.h"
#include "platform/win32/same_file.h"
#include "platform/win32/long_path.h"
#include "platform/win32/wide_text.h"

namespace platform {

namespace {

// The most one ReadFile takes.
constexpr size_t kMostPerRead = 1u << 30;

}  // namespace

HandleSource::HandleSource(UniqueHandle handle, std::string path)
    : handle_(std::move(handle)), path_(std::move(path)) {
    const DWORD type = ::GetFileType(handle_.Get());
    if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR)
        throw FileError::FromSystemError(::GetLastError(), path_);
    regular_ = type == FILE_TYPE_DISK;
    if (!regular_) return;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle_.Get(), &size))
        throw FileError::FromSystemError(::GetLastError(), path_);
    size_ = size.QuadPart > 0 ? static_cast<std::uint64_t>(size.QuadPart) : 0;
}

size_t HandleSource::ReadAt(std::uint64_t offset, char* buffer, size_t capacity) {
    const DWORD asked = static_cast<DWORD>(std::min(capacity, kMostPerRead));
    DWORD got = 0;
    BOOL done = FALSE;
    if (regular_) {
        // On a handle opened for synchronous reads the OVERLAPPED only gives the position:
        // the read returns when it is done, and threads reading at once do not disturb
        // each other's positions.
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        done = ::ReadFile(handle_.Get(), buffer, asked, &got, &at);
    } else {
        done = ::ReadFile(handle_.Get(), buffer, asked, &got, nullptr);
    }
    if (done) return got;
    const DWORD error = ::GetLastError();
    // The end of a file read by position, and of a pipe whose writer has gone.
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE ||
        error == ERROR_PIPE_NOT_CONNECTED)
        return 0;
    throw FileError::FromSystemError(error, path_);
}

bool HandleSource::IsSameFileAs(const std::string& path) const {
    return IsSameFile(handle_.Get(), path);
}

std::optional<SourceStamp> HandleSource::Stamp() const {
    if (!regular_) return std::nullopt;
    // The sharing mode keeps writers out while the handle is open; the stamp still tells a
    // change made through a handle that was open before, or by a program that ignores it.
    BY_HANDLE_FILE_INFORMATION identity{};
    FILE_BASIC_INFO times{};
    if (!::GetFileInformationByHandle(handle_.Get(), &identity) ||
        !::GetFileInformationByHandleEx(handle_.Get(), FileBasicInfo, &times, sizeof times))
        throw FileError::FromSystemError(::GetLastError(), path_);
    SourceStamp stamp;
    stamp.size = (static_cast<std::uint64_t>(identity.nFileSizeHigh) << 32) | identity.nFileSizeLow;
    stamp.volume = identity.dwVolumeSerialNumber;
    stamp.file =
        (static_cast<std::uint64_t>(identity.nFileIndexHigh) << 32) | identity.nFileIndexLow;
    stamp.modified = times.LastWriteTime.QuadPart;
    stamp.changed = times.ChangeTime.QuadPart;
    return stamp;
}

std::unique_ptr<SharedSource> OpenSharedSource(const std::string& path) {
    // Others may read it too, but none may write it while it is open, and one that already
    // writes it keeps it from being opened. A folder cannot be opened this way at all.
    UniqueHandle handle(::CreateFileW(OpenablePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) throw FileError::FromSystemError(::GetLastError(), path);
    return std::make_unique<HandleSource>(std::move(handle), path);
}

}  // namespace platform
