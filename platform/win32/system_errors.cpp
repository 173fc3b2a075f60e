// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <memory>

#include "platform/file_error.h"
#include "platform/socket_error_codes.h"
#include "platform/system_error_text.h"
#include "platform/win32/system_error_codes.h"
#include "platform/win32/wide_text.h"

namespace platform {

// Turns Windows and Winsock error numbers into terms the rest of the program can use: a
// FileErrorCause to branch on, a yes or no for a lost connection, and a readable message. Each
// function works from the number it is given and never asks for the last error, so a caller has to
// fetch the code before another system call overwrites it. The socket text is built on the system
// text, which falls back to the bare number and so is never empty.
FileErrorCause CauseFromSystemError(int error) {
    switch (static_cast<DWORD>(error)) {
        case ERROR_SUCCESS:
            return FileErrorCause::None;
        case ERROR_FILE_NOT_FOUND:
        // A device that has gone away counts as a file that is not found.
        case ERROR_DEV_NOT_EXIST:
        case ERROR_DEVICE_NOT_CONNECTED:
        case kErrorNoSuchDevice:
        case ERROR_DEVICE_REMOVED:
            return FileErrorCause::FileNotFound;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_DIRECTORY:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return FileErrorCause::BadPath;
        case ERROR_TOO_MANY_OPEN_FILES:
            return FileErrorCause::TooManyOpenFiles;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_NETWORK_ACCESS_DENIED:
        case ERROR_FILE_READ_ONLY:
            return FileErrorCause::AccessDenied;
        case ERROR_INVALID_HANDLE:
        case ERROR_INVALID_TARGET_HANDLE:
            return FileErrorCause::InvalidFile;
        case ERROR_CURRENT_DIRECTORY:
            return FileErrorCause::RemoveCurrentDir;
        case ERROR_CANNOT_MAKE:
            return FileErrorCause::DirectoryFull;
        case ERROR_SEEK:
        case ERROR_NEGATIVE_SEEK:
        case ERROR_SEEK_ON_DEVICE:
            return FileErrorCause::BadSeek;
        case ERROR_CRC:
        case ERROR_IO_DEVICE:
        case ERROR_GEN_FAILURE:
        case ERROR_NOT_READY:
        case ERROR_BAD_COMMAND:
        case ERROR_WRITE_FAULT:
        case ERROR_READ_FAULT:
        case ERROR_SECTOR_NOT_FOUND:
        case ERROR_SEM_TIMEOUT:
            return FileErrorCause::HardIO;
        case ERROR_SHARING_VIOLATION:
            return FileErrorCause::SharingViolation;
        case ERROR_LOCK_VIOLATION:
        case ERROR_SHARING_BUFFER_EXCEEDED:
        case ERROR_NOT_LOCKED:
        case ERROR_LOCK_FAILED:
            return FileErrorCause::LockViolation;
        case ERROR_HANDLE_DISK_FULL:
        case ERROR_DISK_FULL:
        case ERROR_FILE_TOO_LARGE:
        case kErrorDiskQuotaExceeded:
            return FileErrorCause::DiskFull;
        case ERROR_HANDLE_EOF:
            return FileErrorCause::EndOfFile;
        // Winsock codes such as WSAECONNRESET end here, as does ERROR_BROKEN_PIPE:
        // IsConnectionLoss tells those apart.
        default:
            return FileErrorCause::Generic;
    }
}

namespace {

// FormatMessageW allocates its buffer with LocalAlloc, so it must go back through LocalFree, not
// delete.
struct LocalMemoryFree {
    void operator()(wchar_t* text) const { ::LocalFree(text); }
};

// The system's texts end with a full stop and a line break, which the descriptions add
// themselves where they want them.
std::string WithoutEnding(std::string text) {
    // Line breaks go first, since they hide the full stop: "Access is denied.\r\n" becomes "Access
    // is denied".
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    // One full stop at most is removed, so a text ending in three keeps two.
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

bool IsConnectionLoss(int error) {
    return error == WSAECONNRESET || error == WSAECONNABORTED || error == ERROR_BROKEN_PIPE ||
           error == ERROR_NO_DATA;
}

std::string SystemErrorText(int errorNumber) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system stores a pointer through this argument, hence the cast of
    // its address. IGNORE_INSERTS is needed because messages with placeholders such as %1 get no
    // arguments here.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(errorNumber), 0, reinterpret_cast<wchar_t*>(&buffer), 0,
        nullptr);
    // Owned before the conversion, so an exception there does not leak the buffer. On failure the
    // pointer stays null and nothing is freed.
    const std::unique_ptr<wchar_t, LocalMemoryFree> owned(buffer);
    std::string text = length > 0 ? WithoutEnding(Utf8FromWide({buffer, length})) : std::string();
    // Printed unsigned: -1 reads "system error 4294967295".
    if (text.empty()) return "system error " + std::to_string(static_cast<DWORD>(errorNumber));
    return text;
}

std::string SocketErrorText(int socketError) {
    return SystemErrorText(socketError) + " (socket error " + std::to_string(socketError) + ")";
}

}  // namespace platform
