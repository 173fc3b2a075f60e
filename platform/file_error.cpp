// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_error.h"

#include "platform/system_error_text.h"

namespace platform {

// Builds the words a user reads about a failed file operation. The constructor turns cause and
// path into one sentence that becomes what(); FromSystemError and Unplugged reach it from a system
// error number, the latter with its own detail. Description() then joins that sentence, the detail
// or else the system's text, and a remedy for the two causes that have one. CauseName and
// CauseText give the short form, which names no path.
const char* CauseName(FileErrorCause cause) {
    switch (cause) {
        case FileErrorCause::None:
            return "none";
        case FileErrorCause::Generic:
            return "generic";
        case FileErrorCause::FileNotFound:
            return "file not found";
        case FileErrorCause::BadPath:
            return "bad path";
        case FileErrorCause::TooManyOpenFiles:
            return "too many open files";
        case FileErrorCause::AccessDenied:
            return "access denied";
        case FileErrorCause::InvalidFile:
            return "invalid file";
        case FileErrorCause::RemoveCurrentDir:
            return "remove current directory";
        case FileErrorCause::DirectoryFull:
            return "directory full";
        case FileErrorCause::BadSeek:
            return "bad seek";
        case FileErrorCause::HardIO:
            return "hard I/O";
        case FileErrorCause::SharingViolation:
            return "sharing violation";
        case FileErrorCause::LockViolation:
            return "lock violation";
        case FileErrorCause::DiskFull:
            return "disk full";
        case FileErrorCause::EndOfFile:
            return "end of file";
    }
    // The switch has no default, so a compiler can warn when a new cause is left out; a number
    // cast to the enum that matches no enumerator ends up here.
    return "unknown";
}

// The number is the enumerator's own value, so DiskFull gives "13 (disk full)" and renumbering the
// enum changes this text.
std::string CauseText(FileErrorCause cause) {
    return std::to_string(static_cast<int>(cause)) + " (" + CauseName(cause) + ")";
}

namespace {

// Runs while the exception's base is being built, before any member exists, so it works from its
// arguments alone.
std::string WhatWentWrong(FileErrorCause cause, const std::string& path) {
    const std::string quoted = "\"" + path + "\"";
    switch (cause) {
        case FileErrorCause::None:
            return "No error occurred with " + quoted + ".";
        case FileErrorCause::FileNotFound:
            return quoted + " was not found.";
        case FileErrorCause::BadPath:
            return quoted + " contains an incorrect path.";
        case FileErrorCause::TooManyOpenFiles:
            return quoted + " could not be opened because there are too many open files.";
        case FileErrorCause::AccessDenied:
            return "Access to " + quoted + " was denied.";
        case FileErrorCause::InvalidFile:
            return "An invalid file handle was used with " + quoted + ".";
        case FileErrorCause::RemoveCurrentDir:
            return "The current directory could not be removed while using " + quoted + ".";
        case FileErrorCause::DirectoryFull:
            return "The directory of " + quoted + " is full.";
        case FileErrorCause::BadSeek:
            return "A seek failed on " + quoted + ".";
        case FileErrorCause::HardIO:
            return "A hardware I/O error was reported while accessing " + quoted + ".";
        case FileErrorCause::SharingViolation:
            return "A sharing violation occurred while accessing " + quoted +
                   ": another program has it open.";
        case FileErrorCause::LockViolation:
            return "A locking violation occurred while accessing " + quoted + ".";
        case FileErrorCause::DiskFull:
            return "There is no space left to write " + quoted + ".";
        case FileErrorCause::EndOfFile:
            return "An attempt was made to access " + quoted + " past its end.";
        // Leaves the switch to share the closing sentence with values outside the enum.
        case FileErrorCause::Generic:
            break;
    }
    return "An unexpected error occurred while accessing " + quoted + ".";
}

// What the user can do about it, where the cause and the device tell.
std::string RemedyFor(FileErrorCause cause, const std::string& path) {
    switch (cause) {
        case FileErrorCause::AccessDenied:
            return AccessRemedy(path);
        case FileErrorCause::SharingViolation:
            return InUseRemedy(path);
        // Empty text lets Description() append the result unconditionally. It adds no separator,
        // so any break before a remedy has to come from the remedy itself.
        default:
            return {};
    }
}

}  // namespace

// The base is initialized before the members, so WhatWentWrong reads path while it is still whole;
// only afterwards is it moved into path_.
FileError::FileError(FileErrorCause cause, std::string path, int errorNumber, std::string detail)
    : std::runtime_error(WhatWentWrong(cause, path)),
      cause_(cause),
      path_(std::move(path)),
      errorNumber_(errorNumber),
      detail_(std::move(detail)) {}

// Leaves detail empty, which makes Description() fall back on the system's text for errorNumber.
FileError FileError::FromSystemError(int errorNumber, std::string path) {
    FileError error(CauseFromSystemError(errorNumber), std::move(path), errorNumber);
    if (IsConnectionLoss(errorNumber)) error.kind_ = "reset";
    return error;
}

// The detail quotes the system's text itself because Description() skips errorNumber once a detail
// is present. WithKind works on the temporary, and the returned object is moved out of it before
// it is destroyed.
FileError FileError::Unplugged(int errorNumber, std::string path) {
    return FileError(CauseFromSystemError(errorNumber), std::move(path), errorNumber,
                     std::string("The device went away while it was being written: it was "
                                 "unplugged or switched off (system error: ") +
                         SystemErrorText(errorNumber) +
                         "). Plug it in again and send the file again.")
        .WithKind("unplugged");
}

std::string FileError::Description() const {
    // A failure of no standard kind whose words say what went wrong needs no opening that
    // calls it unexpected.
    if (cause_ == FileErrorCause::Generic && !detail_.empty())
        return detail_ + RemedyFor(cause_, path_);
    std::string text = what();
    if (!detail_.empty()) {
        // A detail takes precedence over the error number, and number 0 means that no system error
        // is known: DiskFull on "a" with neither gives just the sentence There is no space left to
        // write "a".
        text += "\n" + detail_;
    } else if (errorNumber_ != 0) {
        text += "\nSystem error: ";
        text += SystemErrorText(errorNumber_);
        text += ".";
    }
    return text + RemedyFor(cause_, path_);
}

}  // namespace platform
