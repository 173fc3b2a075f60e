// SPDX-License-Identifier: GPL-3.0-or-later
// What the standard description tells a user about a device that fails: the group that
// would let them in, who holds a device in use, the services known to take serial ports,
// and a device pulled out while it was written.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "engine/local_device_stream.h"
#include "platform/file_error.h"
#include "platform/posix/device_advice.h"
#include "support/child_text.h"
#include "support/holding_process.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"

namespace {

using engine::LocalDeviceStream;
using platform::FileError;
using platform::FileErrorCause;
using testing_support::HoldingProcess;
using testing_support::PseudoTerminal;
using testing_support::TempDir;

// The cause and the description of opening path, or "opened".
std::string OpeningFailure(const std::string& path) {
    try {
        // The stream is not kept. Only FileError is turned into text here; any other exception
        // goes on to the caller.
        LocalDeviceStream::Open(path);
    } catch (const FileError& error) {
        // The cause stands alone on the first line, so a caller can test it as a prefix, such as
        // "11 (sharing violation)\n", and search the rest for the advice.
        return platform::CauseText(error.Cause()) + "\n" + error.Description();
    }
    return "opened";
}

// The match is exact, case and spaces included, so an expected part must repeat the wording as it
// is shown to the user.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(GroupAdvice, SaysWhatTheUserLacksAndTheCommandThatGivesIt) {
    // The two flags are separate because a login gets its groups when it starts: a user just added
    // to a group is a member while the running login still lacks it. That is the second row, where
    // logging in again is enough.
    struct Case {
        bool member;
        bool inThisLogin;
        std::string says;
    };
    const Case cases[] = {
        {false, false,
         "which ada is not in. Add ada to it with \"sudo usermod -aG dialout ada\", then log "
         "out and in again."},
        {true, false,
         "ada was added to that group, but this login does not have it yet: log out and in "
         "again."},
        {true, true, "which this login has."},
    };
    for (const Case& c : cases) {
        const std::string advice =
            platform::GroupAdvice({"ada", "dialout", c.member, c.inThisLogin});
        EXPECT_TRUE(Contains(advice, "It belongs to the dialout group")) << advice;
        EXPECT_TRUE(Contains(advice, c.says)) << advice;
        // The equality checks both directions: the command must be there when c.member is false
        // and must be missing in the two rows where it is true.
        EXPECT_EQ(Contains(advice, "usermod"), !c.member) << advice;
    }
}

TEST(DeviceErrors, AnAccessDeniedDeviceNamesItsGroupAndHowToJoinIt) {
    PseudoTerminal line;
    const group* dialout = ::getgrnam("dialout");
    // An assertion, not an expectation, because gr_gid is read through this pointer on the next
    // line and getgrnam gives null when the system has no such group.
    ASSERT_NE(dialout, nullptr);
    // Owner root, group dialout and mode 0660 leave other users no access at all. Giving the node
    // to root needs privilege, so this test has to run as root.
    ASSERT_EQ(::chown(line.SlavePath().c_str(), 0, dialout->gr_gid), 0);
    ASSERT_EQ(::chmod(line.SlavePath().c_str(), 0660), 0);
    // Root passes permission checks whatever the mode says, so the open has to happen in a child
    // without privileges, which hands its text back.
    const std::string text = testing_support::TextFromUnprivilegedChild(
        [&] { return OpeningFailure(line.SlavePath()); });
    // Searching backwards from position 0 can only match at the start, so this is a prefix test:
    // the result is 0 or npos.
    EXPECT_EQ(text.rfind("5 (access denied)\n", 0), 0u) << text;
    EXPECT_TRUE(Contains(text, "It belongs to the dialout group, which nobody is not in.")) << text;
    EXPECT_TRUE(Contains(text, "\"sudo usermod -aG dialout nobody\"")) << text;
}

TEST(DeviceErrors, ADeviceInUseNamesTheProcessThatHoldsIt) {
    PseudoTerminal line;
    const std::string path = line.SlavePath();
    // The lock has to be in place before the open is tried, so the holder is built first and stays
    // in scope until the text has been checked.
    HoldingProcess holder(path, "file-holder", HoldingProcess::Hold::FlockExclusive);
    const std::string text = OpeningFailure(path);
    EXPECT_EQ(text.rfind("11 (sharing violation)\n", 0), 0u) << text;
    EXPECT_TRUE(
        Contains(text, "It is held by process " + std::to_string(holder.Pid()) + " (file-holder)."))
        << text;
}

TEST(DeviceErrors, AHolderTheUserCannotSeeIsSaidToRunAsAnotherUser) {
    PseudoTerminal line;
    const std::string path = line.SlavePath();
    ::chmod(path.c_str(), 0666);
    // The mode was opened to 0666 first, so the child gets past the permission check and what
    // stops it is the lock.
    HoldingProcess holder(path, "root-holder", HoldingProcess::Hold::FlockExclusive);
    const std::string text =
        testing_support::TextFromUnprivilegedChild([&] { return OpeningFailure(path); });
    EXPECT_EQ(text.rfind("11 (sharing violation)\n", 0), 0u) << text;
    EXPECT_TRUE(Contains(text, "may run as another user; \"sudo fuser -v " + path + "\" names it"))
        << text;
    // The child runs as another user than the holder, so the text may not claim a name; it offers
    // the command that finds it instead.
    EXPECT_FALSE(Contains(text, "root-holder")) << text;
}

// brltty takes USB serial adapters for braille displays: while it runs, a serial port in use
// says so, with the way out.
TEST(DeviceErrors, ASerialPortInUseWhileABrailleDaemonRunsNamesTheDaemonAndTheFix) {
    PseudoTerminal line;
    // One process plays both parts: it holds the line and carries the daemon's name, so the text
    // must name it as holder and also explain the daemon.
    HoldingProcess daemon(line.SlavePath(), "brltty", HoldingProcess::Hold::FlockExclusive);
    const std::string text = OpeningFailure(line.SlavePath());
    EXPECT_TRUE(Contains(text, "(brltty)")) << text;
    EXPECT_TRUE(Contains(text, "The braille display daemon brltty is running")) << text;
    EXPECT_TRUE(Contains(text, "sudo systemctl stop brltty")) << text;
}

TEST(DeviceErrors, ADeviceUnpluggedMidTransferIsSaidToBeUnplugged) {
    PseudoTerminal line;
    auto stream = LocalDeviceStream::Open(line.SlavePath());
    // This write happens while the master end is still open, so the line has worked before it goes
    // away.
    stream->Write("S1\r\n", 4);
    // With its master closed a pseudo-terminal is hung up, and writes to the slave end fail from
    // then on, much as on an adapter that was pulled out.
    line.CloseMaster();
    try {
        // The error may surface in Write or only in Flush, so several rounds are allowed; the
        // first exception leaves the loop.
        for (int i = 0; i < 4; ++i) {
            stream->Write("S1\r\n", 4);
            stream->Flush();
        }
        FAIL() << "a line without its device took bytes";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Cause(), FileErrorCause::HardIO) << "the cause shown must not change";
        EXPECT_TRUE(Contains(error.Description(), "unplugged")) << error.Description();
    }
}

}  // namespace
