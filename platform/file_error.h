// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// The cause a file error carries; the numbers are part of what the user is shown.
enum class FileErrorCause : int {
    None = 0,
    Generic = 1,
    FileNotFound = 2,
    BadPath = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidFile = 6,
    RemoveCurrentDir = 7,
    DirectoryFull = 8,
    BadSeek = 9,
    HardIO = 10,
    SharingViolation = 11,
    LockViolation = 12,
    DiskFull = 13,
    EndOfFile = 14,
};

// The cause that a system error number stands for: errno on POSIX systems, the code of
// GetLastError() on Windows, as left by opening, reading, writing, flushing or closing.
FileErrorCause CauseFromSystemError(int error);

// Whether a system error number says that the other end closed or reset a connection.
bool IsConnectionLoss(int error);

// Short lower-case name of a cause, such as "file not found".
const char* CauseName(FileErrorCause cause);

// Number and name of a cause, such as "2 (file not found)".
std::string CauseText(FileErrorCause cause);

// The failure raised by every file and stream operation.
class FileError : public std::runtime_error {
  public:
    // detail, when given, replaces the system's text for errorNumber in Description().
    FileError(FileErrorCause cause, std::string path, int errorNumber = 0, std::string detail = {});

    // The system error number that caused the failure, mapped onto its cause.
    static FileError FromSystemError(int errorNumber, std::string path);
    // A device that went away while it was written, failing with errorNumber; the cause
    // stays the one errorNumber stands for.
    static FileError Unplugged(int errorNumber, std::string path);

    FileErrorCause Cause() const { return cause_; }
    const std::string& Path() const { return path_; }
    int ErrorNumber() const { return errorNumber_; }

    // The standard description shown to the user when the error is not handled by
    // the operation that raised it: the path, what went wrong, the system's text and,
    // where one is known, the remedy: for a device the user may not open, its group and how
    // to join it; for one in use, who holds it and the services known to take serial ports.
    // The system is looked at when the description is made. A Generic error with a detail
    // is described by the detail alone.
    std::string Description() const;

    // One word for what went wrong where the cause alone does not tell it, such as "stalled",
    // "unplugged" or "reset"; empty otherwise. Reports that scripts read name failures by it.
    const std::string& Kind() const { return kind_; }
    FileError&& WithKind(std::string kind) && {
        kind_ = std::move(kind);
        return std::move(*this);
    }

  private:
    FileErrorCause cause_;
    std::string path_;
    int errorNumber_;
    std::string detail_;
    std::string kind_;
};

}  // namespace platform
