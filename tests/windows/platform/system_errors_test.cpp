// SPDX-License-Identifier: GPL-3.0-or-later
// What the system's error codes mean to the user: the cause they stand for and the system's
// own text, as a description shows them.
#include <windows.h>
//
#include <gtest/gtest.h>

#include <string>

#include "platform/file_error.h"
#include "platform/system_error_text.h"

namespace {

using platform::CauseFromSystemError;
using platform::FileErrorCause;
using platform::SystemErrorText;

// Checks how a Windows error code reaches the user: CauseFromSystemError sorts it into a
// FileErrorCause, SystemErrorText fetches the system's wording, and FileError::FromSystemError
// builds a description that uses that wording. The tests pass codes straight in and open no files,
// so they can run in any order.
TEST(SystemErrors, CodesThatOpeningAndWritingGiveStandForTheirCause) {
    struct Case {
        DWORD code;
        FileErrorCause cause;
    };
    // Several codes may share a cause, as the two for a full disk do. Codes without a closer
    // match, such as 0xDEAD, must end as Generic and not as None, which would read as success.
    const Case cases[] = {
        {ERROR_SUCCESS, FileErrorCause::None},
        {ERROR_FILE_NOT_FOUND, FileErrorCause::FileNotFound},
        {ERROR_PATH_NOT_FOUND, FileErrorCause::BadPath},
        {ERROR_ACCESS_DENIED, FileErrorCause::AccessDenied},
        {ERROR_SHARING_VIOLATION, FileErrorCause::SharingViolation},
        {ERROR_LOCK_VIOLATION, FileErrorCause::LockViolation},
        {ERROR_DISK_FULL, FileErrorCause::DiskFull},
        {ERROR_HANDLE_DISK_FULL, FileErrorCause::DiskFull},
        {ERROR_GEN_FAILURE, FileErrorCause::HardIO},
        {ERROR_DEVICE_NOT_CONNECTED, FileErrorCause::FileNotFound},
        {ERROR_HANDLE_EOF, FileErrorCause::EndOfFile},
        {ERROR_NOT_ENOUGH_MEMORY, FileErrorCause::Generic},
        {0xDEAD, FileErrorCause::Generic},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CauseFromSystemError(static_cast<int>(c.code)), c.cause) << c.code;
}

TEST(SystemErrors, TheSystemsTextEndsWithoutFullStopOrLineBreak) {
    for (const DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_SHARING_VIOLATION, ERROR_GEN_FAILURE}) {
        const std::string text = SystemErrorText(static_cast<int>(code));
        // Stops the test here, because back() on an empty string is undefined.
        ASSERT_FALSE(text.empty()) << code;
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
        EXPECT_NE(text.back(), '.') << text;
    }
    // This needs the system's messages in English. The unknown code further down is written in
    // hexadecimal but reported in decimal: 0x2345678 is 36984440.
    EXPECT_NE(SystemErrorText(ERROR_ACCESS_DENIED).find("denied"), std::string::npos);
    // A code the system has no text for still says which it was.
    EXPECT_EQ(SystemErrorText(0x2345678), "system error 36984440");
}

TEST(SystemErrors, ADescriptionShowsTheSystemsTextOnceAfterWhatWentWrong) {
    const platform::FileError error =
        platform::FileError::FromSystemError(ERROR_FILE_NOT_FOUND, "C:\\out\\device.bin");
    // The description adds the final full stop itself, which is why SystemErrorText must come
    // without one.
    EXPECT_EQ(error.Description(), "\"C:\\out\\device.bin\" was not found.\nSystem error: " +
                                       SystemErrorText(ERROR_FILE_NOT_FOUND) + ".");
}

}  // namespace
