// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/transfer_procedure.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_error.h"
#include "platform/posix/unique_fd.h"
#include "support/expected_stream.h"
#include "support/file_size_limit.h"
#include "support/held_device.h"
#include "support/loopback_receiver.h"
#include "support/open_descriptors.h"
#include "support/quick_settings.h"
#include "support/recording_ui.h"
#include "support/refusing_port.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace {

using engine::TransferProcedure;
using engine::TransferSettings;
using platform::FileError;
using platform::FileErrorCause;
using testing_support::LoopbackReceiver;
using testing_support::QuickSettings;
using testing_support::ReadAll;
using testing_support::RecordingUi;
using testing_support::TempDir;
using Calls = std::vector<std::string>;

using testing_support::kAlteraHeader;
using testing_support::kFlashHeader;
using testing_support::kTerminator;
// 18 bytes long: with the 8-byte header before it and the 4-byte terminator at the end, a Flash
// stream is 30 bytes longer than its lines.
const std::string& kS0 = testing_support::kS0Record;

// The calls a run makes before it opens or connects to anything, so they are recorded even when
// the device turns out to be missing.
const Calls kStart = {"EnableDone(0)", "EnableGo(0)", "SetProgress(0)"};

// Takes the first list by value and appends to that copy, so kStart stays as it is for the next
// case.
Calls Then(Calls calls, const Calls& more) {
    calls.insert(calls.end(), more.begin(), more.end());
    return calls;
}

// A transfer into an existing file in a fresh directory, the target named "path:".
class FileTransferTest : public ::testing::Test {
  protected:
    // The colon at the end makes the target a device path; the network cases pass an address
    // without one.
    std::string Target() { return device_ + ":"; }
    std::string Source(const std::string& name, const std::string& bytes) {
        return dir_.Write(name, bytes);
    }
    // The recorder is not cleared between runs: a second Run in the same case adds its calls to
    // those of the first. A case that checks calls after several runs has to clear them or bring
    // its own recorder.
    void Run(const std::string& target, const std::string& file) {
        TransferProcedure(QuickSettings()).Run(target, file, ui_);
    }
    std::string Sent() { return ReadAll(device_); }

    TempDir dir_;
    // Must stay below dir_, which its initializer uses: members are initialized in the order of
    // their declaration. The file is created here because a transfer does not create a missing
    // device but fails on it.
    std::string device_ = dir_.Write("device.bin", "");
    RecordingUi ui_;
};

TEST_F(FileTransferTest, SendsAFlashFileFramedWithHeaderS0AndTerminator) {
    const std::string source = Source("main.hex", "S1130000\nS9030000FC\n");
    Run(Target(), source);
    EXPECT_EQ(Sent(), kFlashHeader + kS0 + "S1130000\r\nS9030000FC\r\n" + kTerminator);
    // 18 of 20 bytes are line bytes: 8 of them after the first line, 18 after the second.
    EXPECT_EQ(ui_.calls, Then(kStart, {"SetProgress(40)", "SetProgress(90)", "EnableDone(1)"}));
}

// Were the old content only overwritten from the start, the rest of the 100,000 bytes would follow
// the terminator.
TEST_F(FileTransferTest, AnExistingLongerFileIsCutToTheStream) {
    dir_.Write("device.bin", std::string(100'000, 'x'));
    Run(Target(), Source("main.hex", "S1130000\nS9030000FC\n"));
    EXPECT_EQ(Sent(), kFlashHeader + kS0 + "S1130000\r\nS9030000FC\r\n" + kTerminator);
}

// Opening the device must not cut it yet. Both file texts end the run before the header is
// written, so the 1000 old bytes have to survive. The second names a file that does not exist,
// which goes unnoticed because the extension is checked before the source is opened.
TEST_F(FileTransferTest, AnExistingFileStaysAsItWasWhenTheTransferEndsBeforeTheStream) {
    const std::string earlier(1000, 'x');
    for (const std::string& file : {std::string(), dir_.File("no-extension")}) {
        dir_.Write("device.bin", earlier);
        Run(Target(), file);
        EXPECT_EQ(Sent(), earlier) << "file text \"" << file << "\"";
    }
}

// Lines go out with CR LF whatever ended them in the source, and a last line without an end gets
// one too.
TEST_F(FileTransferTest, LfAndCrLfSourcesAndAMissingLastLineEndGiveTheSameBytes) {
    const std::string expected = kFlashHeader + kS0 + "S1130000\r\nS9030000FC\r\n" + kTerminator;
    for (const char* bytes :
         {"S1130000\nS9030000FC\n", "S1130000\r\nS9030000FC\r\n", "S1130000\r\nS9030000FC"}) {
        const std::string device = dir_.Write("device.bin", "");
        Run(Target(), Source("main.hex", bytes));
        EXPECT_EQ(Sent(), expected) << bytes;
    }
}

// With no lines, only the framing is left: 8 + 18 + 4 bytes for Flash and, without an S0 record, 9
// + 4 for Altera. The mixed case of the second extension shows that case does not matter when the
// format is chosen.
TEST_F(FileTransferTest, EmptySourcesGiveThirtyAndThirteenBytesAndNeverMoveTheBar) {
    Run(Target(), Source("empty.hex", ""));
    EXPECT_EQ(Sent(), kFlashHeader + kS0 + kTerminator);
    // Checked before the second run, whose calls would be added to the same list.
    EXPECT_EQ(ui_.calls, Then(kStart, {"EnableDone(1)"}));

    dir_.Write("device.bin", "");
    Run(Target(), Source("empty.TtF", ""));
    EXPECT_EQ(Sent(), kAlteraHeader + kTerminator);
}

TEST_F(FileTransferTest, AnAlteraFileHasNoS0Record) {
    Run(Target(), Source("logic.ttf", "1,2,3\r\n4,5\r\n"));
    EXPECT_EQ(Sent(), kAlteraHeader + "1,2,3\r\n4,5\r\n" + kTerminator);
}

// The S0 record is added without a look at the source's own lines, which pass through unchanged
// even where they repeat it.
TEST_F(FileTransferTest, AFileThatAlreadyHasAnS0RecordReachesTheDeviceWithTwo) {
    Run(Target(), Source("main.hex", "S0030000FC\r\n"));
    EXPECT_EQ(Sent(), kFlashHeader + kS0 + "S0030000FC\r\n" + kTerminator);
}

// The bar counts line bytes without their line ends but measures them against the file size, which
// includes them. Ten lines of 40 + 2 bytes make 420, of which 400 are counted, so a complete
// transfer stops short of 100.
TEST_F(FileTransferTest, TenFortyCharacterLinesEndTheBarAt95) {
    std::string bytes;
    for (int i = 0; i < 10; ++i) bytes += std::string(40, 'A' + i) + "\r\n";
    ASSERT_EQ(bytes.size(), 420u);
    Run(Target(), Source("ten.hex", bytes));
    Calls expected = kStart;
    // After line k the position is 40k * 100 / 420, rounded down: 4000 / 420 = 9.5 gives 9, 8000 /
    // 420 = 19.05 gives 19, and 40000 / 420 = 95.2 gives 95.
    for (int position : {9, 19, 28, 38, 47, 57, 66, 76, 85, 95})
        expected.push_back("SetProgress(" + std::to_string(position) + ")");
    expected.push_back("EnableDone(1)");
    EXPECT_EQ(ui_.calls, expected);
    EXPECT_EQ(ui_.lastProgress, 95);
}

TEST_F(FileTransferTest, PassesNulBytesAndLinesOfSeveralMebibytesThrough) {
    const std::string huge(3 * 1024 * 1024 + 7, 'S');
    // The length is given because a string built from the literal alone would end at the NUL.
    const std::string withNul("a\0b", 3);
    Run(Target(), Source("big.hex", huge + "\n" + withNul + "\n"));
    EXPECT_EQ(Sent(), kFlashHeader + kS0 + huge + "\r\n" + withNul + "\r\n" + kTerminator);
}

// This message is expected as unowned, unlike the others in these cases. The empty device shows
// that no header was written before the file text was checked.
TEST_F(FileTransferTest, AnEmptyFileTextIsReportedWithoutAnOwnerAfterOpeningTheDevice) {
    Run(Target(), "");
    EXPECT_EQ(ui_.calls,
              Then(kStart, {"ShowMessage(unowned, Must provide a file name)", "EnableDone(1)"}));
    EXPECT_EQ(Sent(), "");
}

TEST_F(FileTransferTest, AFileTextWithoutADotIsReportedAndNothingIsWritten) {
    Run(Target(), Source("noextension", "S1\n"));
    EXPECT_EQ(ui_.calls,
              Then(kStart, {"ShowMessage(owned, File Has no extension?\n)", "EnableDone(1)"}));
    EXPECT_EQ(Sent(), "");
}

// The source is opened only after the header has been sent, so each of these failures leaves
// exactly the header on the device, with no S0 record and no terminator.
TEST_F(FileTransferTest, ASourceThatCannotBeOpenedIsReportedWithItsCauseAfterTheHeader) {
    const std::string locked = Source("locked.hex", "S1\n");
    // A flock lock belongs to the open file description, so this one conflicts with the
    // procedure's own open even within one process. It has to be held until the loop is done, and
    // LOCK_NB makes a lock that cannot be had fail the test rather than hang it.
    platform::UniqueFd holder(::open(locked.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(holder.Get(), LOCK_EX | LOCK_NB), 0);
    struct Case {
        std::string file;
        std::string cause;
    };
    // A missing directory on the way counts as a missing file. The last entry is the directory
    // itself, written with a dot so that it gets past the extension check and fails at the open.
    const Case cases[] = {
        {dir_.File("missing.hex"), "2 (file not found)"},
        {dir_.File("plain/below.hex"), "2 (file not found)"},
        {locked, "11 (sharing violation)"},
        {dir_.Path().string() + "/.", "5 (access denied)"},
    };
    for (const Case& c : cases) {
        dir_.Write("device.bin", "");
        ui_.calls.clear();
        Run(Target(), c.file);
        EXPECT_EQ(Sent(), kFlashHeader) << c.file;
        EXPECT_EQ(ui_.calls,
                  Then(kStart, {"ShowMessage(owned, File could not be opened \n" + c.cause + ")",
                                "EnableDone(1)"}))
            << c.file;
    }
}

// A privileged user could read the file whatever its mode, so the transfer runs without
// privileges. The modes let it pass through the directory and write the device but not read the
// source, which makes the source the only step that can fail.
TEST_F(FileTransferTest, ASourceTheUserMayNotReadIsAccessDenied) {
    std::filesystem::permissions(
        dir_.Path(), std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
    ::chmod(device_.c_str(), 0666);
    const std::string secret = Source("secret.hex", "S1\n");
    ::chmod(secret.c_str(), 0600);
    const int status = testing_support::RunUnprivileged([&] {
        // The run has its own recorder and reports back through its return value alone; the device
        // file can be checked outside afterwards.
        RecordingUi ui;
        TransferProcedure(QuickSettings()).Run(Target(), secret, ui);
        return ui.messages ==
                       std::vector<std::string>{"File could not be opened \n5 (access denied)"}
                   ? 0
                   : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Sent(), kFlashHeader);
}

// Four bytes cannot hold the 8-byte header. This write error is turned into a message and the run
// ends normally, whereas the same error in the S0 record, a line or the terminator escapes as a
// FileError.
TEST_F(FileTransferTest, AHeaderThatCannotBeWrittenIsReportedWithItsCause) {
    const std::string source = Source("main.hex", "S1\n");
    testing_support::FileSizeLimit deviceHoldsFourBytes(4);
    Run(Target(), source);
    EXPECT_EQ(ui_.calls, Then(kStart, {"ShowMessage(owned, Header write failure \n13 (disk full))",
                                       "EnableDone(1)"}));
}

TEST_F(FileTransferTest, FileErrorsOutsideHeaderAndSourceOpeningReachTheCallerWithNothingOpen) {
    const std::string source = Source("main.hex", "S1\n");
    // Counted once the source has been written, so that only descriptors opened by the run itself
    // can make a difference.
    const int before = testing_support::OpenDescriptorCount();
    try {
        Run(dir_.File("no-such-device") + ":", source);
        FAIL() << "opening a missing device did not raise";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Cause(), FileErrorCause::FileNotFound);
    }
    // EnableDone(1) belongs to the runs that end normally. When a FileError escapes, the caller is
    // left with Done disabled.
    EXPECT_EQ(ui_.calls, kStart) << "Done must stay disabled";
    EXPECT_FALSE(std::filesystem::exists(dir_.File("no-such-device")));
    EXPECT_EQ(testing_support::OpenDescriptorCount(), before);
}

// A comparison of path texts would catch only the first of the three names, so the files
// themselves have to be compared. Other sources that cannot be opened leave a header on the
// device, but here the device is the source: the refusal must come before the first write, or the
// firmware would be lost.
TEST_F(FileTransferTest, TheSourceAsItsOwnTargetIsRefusedAndLeftUntouchedByAnyName) {
    const std::string firmware = "S1130000285F245F2212226A000424290008237C2A\nS9030000FC\n";
    for (const char* name : {"same path", "hard link", "symbolic link"}) {
        SCOPED_TRACE(name);
        const std::string source = Source("firmware.hex", firmware);
        std::string target = source;
        if (std::string(name) == "hard link") {
            target = dir_.File("hard.bin");
            // Creating a link fails where the name is already taken; removing a name that does not
            // exist is no error.
            std::filesystem::remove(target);
            std::filesystem::create_hard_link(source, target);
        } else if (std::string(name) == "symbolic link") {
            target = dir_.File("soft.bin");
            std::filesystem::remove(target);
            std::filesystem::create_symlink(source, target);
        }
        RecordingUi ui;
        TransferProcedure(QuickSettings()).Run(target + ":", source, ui);
        EXPECT_EQ(ui.calls, Then(kStart, {"ShowMessage(owned, File could not be opened \n11 "
                                          "(sharing violation))",
                                          "EnableDone(1)"}));
        EXPECT_EQ(ReadAll(source), firmware);
    }
}

// The empty file text would be reported as a message, but the device is opened first and its error
// escapes before that. The case is skipped where the port exists, since the run would then open
// real hardware.
TEST(TransferProcedureDefaults, AnEmptyTargetOpensTheDefaultDevice) {
    if (std::filesystem::exists("/dev/lp0")) GTEST_SKIP() << "a real parallel port is present";
    RecordingUi ui;
    try {
        TransferProcedure().Run("", "", ui);
        FAIL() << "LPT1 opened where there is none";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Path(), "/dev/lp0");
        EXPECT_EQ(error.Cause(), FileErrorCause::FileNotFound);
    }
}

TEST(TransferProgress, IsTruncatedAndHeldWithinTheBar) {
    struct Case {
        std::uint64_t sent;
        std::uint64_t size;
        int position;
    };
    const std::uint64_t fourGiB = 1ULL << 32;
    // 400 * 100 / 420 = 95.2 gives 95, and 419 of 420 gives 99, so 100 is not shown before the
    // end. A size of zero must not be divided by: nothing sent gives 0, anything sent gives 100.
    // The sizes from 4 GiB up need 64-bit arithmetic, as 1 << 32 cut to 32 bits would be 0.
    const Case cases[] = {
        {0, 0, 0},
        {0, 420, 0},
        {400, 420, 95},
        {419, 420, 99},
        {420, 420, 100},
        {500, 420, 100},  // the file grew while it was read
        {5, 0, 100},
        {fourGiB, fourGiB, 100},
        {fourGiB, 2 * fourGiB, 50},
        {fourGiB + 1, fourGiB * 4, 25},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransferProcedure::ProgressPosition(c.sent, c.size), c.position)
            << c.sent << " of " << c.size;
}

// The port travels in the settings and the target is a bare address. The device is made by each
// case, because its behaviour is what the cases vary.
class NetworkTransferTest : public ::testing::Test {
  protected:
    void Run(std::uint16_t port, const std::string& file) {
        TransferProcedure(QuickSettings(port)).Run("127.0.0.1", file, ui_);
    }
    TempDir dir_;
    RecordingUi ui_;
};

TEST_F(NetworkTransferTest, SendsTheFramedFileToTheDevice) {
    LoopbackReceiver device;
    Run(device.Port(), dir_.Write("main.hex", "S1130000\r\nS9030000FC\r\n"));
    ASSERT_TRUE(device.WaitUntilClosed());
    EXPECT_EQ(device.Received(), kFlashHeader + kS0 + "S1130000\r\nS9030000FC\r\n" + kTerminator);
    // Leaving out the progress calls also removes the SetProgress(0) at the start, so kStart
    // cannot be used here.
    EXPECT_EQ(ui_.CallsWithoutProgress(),
              Then({"EnableDone(0)", "EnableGo(0)"}, {"EnableDone(1)"}));
}

// A failed connect is shown as a message and Done is enabled again, unlike a failure to open a
// device file, which escapes. The count starts after the port is set up, so what that holds open
// does not matter.
TEST_F(NetworkTransferTest, ARefusedConnectionIsReportedAsAnUnknownSocketError) {
    testing_support::RefusingPort port;
    const int before = testing_support::OpenDescriptorCount();
    Run(port.Port(), dir_.Write("main.hex", "S1\n"));
    EXPECT_EQ(testing_support::OpenDescriptorCount(), before);
    EXPECT_EQ(ui_.calls,
              Then(kStart, {"ShowMessage(owned, Socket error from connect:\nUnknown Socket Error)",
                            "EnableDone(1)"}));
}

TEST_F(NetworkTransferTest, AnEmptyFileTextConnectsFirstThenReportsAndCloses) {
    LoopbackReceiver device;
    Run(device.Port(), "");
    ASSERT_TRUE(device.WaitUntilClosed());
    // An accepted connection with no bytes received shows the order: connecting comes before the
    // check of the file text, and that check before the header.
    EXPECT_TRUE(device.Accepted());
    EXPECT_EQ(device.Received(), "");
    EXPECT_EQ(ui_.calls,
              Then(kStart, {"ShowMessage(unowned, Must provide a file name)", "EnableDone(1)"}));
}

// Closing a TCP socket that still has unread input resets the connection, and data on its way to
// the device can be lost with it. The greeting provides such input, and the small buffer and the
// delay keep the end of the stream in transit at the close.
TEST_F(NetworkTransferTest, TheTerminatorArrivesWhileTheDeviceTalksBack) {
    LoopbackReceiver::Options options;
    options.greeting = std::string(32 * 1024, '?');
    options.receiveBuffer = 4096;
    options.readDelay = std::chrono::milliseconds(1);
    LoopbackReceiver device(options);
    std::string source;
    // Counting from 10000 keeps the number at five digits, so each line has 15 bytes and the
    // source 150,000. The lines already end in CR LF, so the size check below can add the source's
    // size as it is.
    for (int i = 0; i < 10000; ++i) source += "S3250000" + std::to_string(10000 + i) + "\r\n";
    Run(device.Port(), dir_.Write("main.hex", source));
    ASSERT_TRUE(device.WaitUntilClosed());
    const std::string received = device.Received();
    ASSERT_GE(received.size(), kTerminator.size());
    EXPECT_EQ(received.substr(received.size() - kTerminator.size()), kTerminator);
    EXPECT_EQ(received.size(),
              kFlashHeader.size() + kS0.size() + source.size() + kTerminator.size());
}

// The source has 1.6 MB, so the sender is still writing when the device hangs up after 1000 bytes.
// The error escapes, and the calls end without EnableDone(1).
TEST_F(NetworkTransferTest, ADeviceThatHangsUpMidTransferRaisesAFileErrorWithNothingOpen) {
    LoopbackReceiver::Options options;
    options.hangUpAfter = 1000;
    LoopbackReceiver device(options);
    std::string source;
    for (int i = 0; i < 20000; ++i) source += std::string(78, 'S') + "\r\n";
    const std::string path = dir_.Write("main.hex", source);
    const int before = testing_support::OpenDescriptorCount();
    EXPECT_THROW(Run(device.Port(), path), FileError);
    EXPECT_EQ(testing_support::OpenDescriptorCount(), before);
    EXPECT_EQ(ui_.CallsWithoutProgress(), (Calls{"EnableDone(0)", "EnableGo(0)"}));
}

// 200,000 lines of 80 bytes are more than the buffers are expected to take, so a write has to wait
// and the stall bound ends it. The ten seconds only guard against a bound that starts anew with
// each wait.
TEST_F(NetworkTransferTest, ADeviceThatStopsReadingFailsAtTheSendBound) {
    LoopbackReceiver::Options options;
    options.neverRead = true;
    options.receiveBuffer = 4096;
    LoopbackReceiver device(options);
    std::string source;
    for (int i = 0; i < 200000; ++i) source += std::string(78, 'S') + "\r\n";
    const auto start = std::chrono::steady_clock::now();
    try {
        Run(device.Port(), dir_.Write("main.hex", source));
        FAIL() << "16 MB went to a device that reads nothing";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Cause(), FileErrorCause::HardIO);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// After connecting, every failure the dialog reports resets the connection: the device never
// takes a header, or nothing at all, for a whole download.
TEST_F(NetworkTransferTest, EveryReportedFailureAfterConnectingResetsTheConnection) {
    struct Case {
        std::string file;
        std::string message;
    };
    const Case cases[] = {
        {"", "ShowMessage(unowned, Must provide a file name)"},
        {"firmware", "ShowMessage(owned, File Has no extension?\n)"},
        {dir_.File("missing.hex"),
         "ShowMessage(owned, File could not be opened \n2 (file not found))"},
    };
    // Each case needs a new device, as its connection is gone after the run, and a new recorder,
    // so that the calls of one do not add up with those of the next.
    for (const Case& c : cases) {
        testing_support::HeldDevice device;
        RecordingUi ui;
        TransferProcedure(QuickSettings(device.Port())).Run("127.0.0.1", c.file, ui);
        EXPECT_EQ(ui.calls, Then(kStart, {c.message, "EnableDone(1)"})) << c.file;
        ASSERT_TRUE(device.HoldUntilQueued(0));
        // An orderly close would look to the device like a stream that has simply ended; a reset
        // tells it that the transfer broke off.
        EXPECT_TRUE(device.Release().reset) << c.file;
    }
}

}  // namespace
