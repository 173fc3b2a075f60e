// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using platform::FileError;
using platform::FileErrorCause;

// The causes users meet most, and the fallback for an errno without one of its own.
TEST(FileError, MapsErrnoOntoCauses) {
    struct Case {
        int error;
        FileErrorCause cause;
    };
    // ENOSPC and EFBIG share DiskFull, EWOULDBLOCK is what a non-blocking flock reports for a lock
    // held elsewhere, and EPIPE stands for the errno values that fall back to Generic.
    const Case cases[] = {
        {ENOENT, FileErrorCause::FileNotFound},
        {EACCES, FileErrorCause::AccessDenied},
        {EWOULDBLOCK, FileErrorCause::SharingViolation},
        {EIO, FileErrorCause::HardIO},
        {ENOSPC, FileErrorCause::DiskFull},
        {EFBIG, FileErrorCause::DiskFull},
        {EPIPE, FileErrorCause::Generic},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::CauseFromSystemError(c.error), c.cause) << "errno " << c.error;
}

TEST(FileError, CauseTextShowsTheNumberAndItsName) {
    // Number and words are compared together, so renumbering a cause fails here as surely as
    // renaming it.
    EXPECT_EQ(platform::CauseText(FileErrorCause::FileNotFound), "2 (file not found)");
    EXPECT_EQ(platform::CauseText(FileErrorCause::SharingViolation), "11 (sharing violation)");
    EXPECT_EQ(platform::CauseText(FileErrorCause::EndOfFile), "14 (end of file)");
}

TEST(FileError, DescriptionNamesThePathTheProblemAndTheSystemText) {
    const FileError error = FileError::FromSystemError(ENOENT, "/tmp/missing.bin");
    EXPECT_EQ(error.Cause(), FileErrorCause::FileNotFound);
    EXPECT_EQ(error.Path(), "/tmp/missing.bin");
    EXPECT_EQ(error.ErrorNumber(), ENOENT);
    // The second line is the system's English text for ENOENT, so a translated message would fail
    // the comparison.
    EXPECT_EQ(error.Description(),
              "\"/tmp/missing.bin\" was not found.\nSystem error: No such file or directory.");
}

TEST(FileError, DescriptionOfAnAccessDeniedPortNamesTheGroupToJoin) {
    // One errno, three paths: the advice must follow from the path. A serial port names dialout, a
    // printer port lp, and an ordinary file no group at all.
    const std::string serial = FileError::FromSystemError(EACCES, "/dev/ttyS0").Description();
    EXPECT_NE(serial.find("Access to \"/dev/ttyS0\" was denied."), std::string::npos);
    EXPECT_NE(serial.find("dialout group"), std::string::npos);
    EXPECT_NE(FileError::FromSystemError(EACCES, "/dev/lp0").Description().find("lp group"),
              std::string::npos);
    // The path itself does not contain "group", so a match could only come from added advice.
    EXPECT_EQ(FileError::FromSystemError(EACCES, "/home/a/out.bin").Description().find("group"),
              std::string::npos);
}

}  // namespace
