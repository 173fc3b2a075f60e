// SPDX-License-Identifier: GPL-3.0-or-later
// Devices that talk while they are sent to: a bootloader that answers every line, a device
// that floods its own output before it reads, one that reports its status while it reads
// slowly. Whatever they say must neither reach the stream nor stall or cut it.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "engine/transfer_procedure.h"
#include "platform/file_error.h"
#include "support/expected_stream.h"
#include "support/loopback_receiver.h"
#include "support/pseudo_terminal.h"
#include "support/quick_settings.h"
#include "support/record_lines.h"
#include "support/recording_ui.h"
#include "support/talking_line.h"
#include "support/temp_dir.h"

namespace {

using engine::TransferProcedure;
using platform::FileError;
using testing_support::LoopbackReceiver;
using testing_support::QuickSettings;
using testing_support::RecordingUi;
using testing_support::RecordLines;
using testing_support::TalkingLine;
using testing_support::TempDir;

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

using testing_support::FlashStream;
using testing_support::kTerminator;

// Gives each case its own directory and recorder. Run lets a FileError through, so in a case that
// does not catch it the escape itself fails the test. The serial cases keep the default settings,
// the network cases pass a port in theirs.
class TalkingDevice : public ::testing::Test {
  protected:
    void Run(const std::string& target, const std::string& source,
             engine::TransferSettings settings = QuickSettings()) {
        TransferProcedure(settings).Run(target, dir_.Write("main.hex", source), ui_);
    }
    TempDir dir_;
    RecordingUi ui_;
};

// A terminal line with echo on sends what it receives back to where it came from, so the answers
// would return to the device in between the records. Comparing the whole received stream catches
// even one such byte.
TEST_F(TalkingDevice, ASerialDeviceThatAnswersEveryLineIsNotEchoedIntoTheStream) {
    const std::string source = RecordLines(3000, 40);  // long enough for answers to come mid-stream
    TalkingLine device("", "ACK 12345\r\n");
    Run(device.Path() + ":", source);
    EXPECT_EQ(device.Received(), FlashStream(source));
    EXPECT_TRUE(ui_.messages.empty());
}

// The device reads nothing until its 256 KiB are out, more than a terminal line buffers. A sender
// that only wrote, and left the incoming bytes lying, would wait for the device while the device
// waited for it.
TEST_F(TalkingDevice, ASerialDeviceThatFloodsBeforeItReadsStillGetsEveryByte) {
    const std::string source = RecordLines(6000, 78);  // far more than the line buffers
    TalkingLine device(std::string(256 * 1024, '#'), "");
    Run(device.Path() + ":", source);
    EXPECT_EQ(device.Received(), FlashStream(source));
}

// The same mutual wait over TCP: the greeting is far larger than the usual socket buffers, so the
// device gets to its reading only if the sender takes in what arrives while it still has records
// to send.
TEST_F(TalkingDevice, ANetworkDeviceThatFloodsBeforeItReadsStillGetsEveryByte) {
    LoopbackReceiver::Options options;
    options.greeting = std::string(16 * 1024 * 1024, '#');
    options.receiveBuffer = 16 * 1024;
    LoopbackReceiver device(options);
    const std::string source = RecordLines(100'000, 78);
    Run("127.0.0.1", source, QuickSettings(device.Port()));
    ASSERT_TRUE(device.WaitUntilClosed());
    EXPECT_EQ(device.Received(), FlashStream(source));
}

TEST_F(TalkingDevice, ASlowNetworkDeviceThatKeepsTalkingGetsTheTailBeforeTheCloseSucceeds) {
    LoopbackReceiver::Options options;
    options.receiveBuffer = 4096;
    options.readDelay = milliseconds(20);
    options.chatter = "STATUS OK\r\n";
    LoopbackReceiver device(options);
    const std::string source = RecordLines(4000, 78);  // several times what the close lingers for
    Run("127.0.0.1", source, QuickSettings(device.Port()));
    ASSERT_TRUE(device.WaitUntilClosed());
    EXPECT_EQ(device.Received(), FlashStream(source));
    EXPECT_EQ(ui_.CallsWithoutProgress().back(), "EnableDone(1)");
}

TEST_F(TalkingDevice, ANetworkDeviceThatTakesNothingIsAFailureEvenWhenEverySendFitsTheBuffers) {
    LoopbackReceiver::Options options;
    options.neverRead = true;
    options.receiveBuffer = 4096;
    LoopbackReceiver device(options);
    const auto start = Clock::now();
    try {
        // About 80 KB, little enough for the system's buffers: the writes succeed, and only the
        // close can find out that the device took nothing.
        Run("127.0.0.1", RecordLines(1000, 78), QuickSettings(device.Port()));
        FAIL() << "a device that read nothing was reported as sent to";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Cause(), platform::FileErrorCause::HardIO);
        // HardIO is also the cause when a device stops reading in the middle of a large file, so
        // the text is checked as well.
        EXPECT_NE(error.Description().find("did not acknowledge"), std::string::npos)
            << error.Description();
    }
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
