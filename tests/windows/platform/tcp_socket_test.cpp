// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's network destination over Windows Sockets, against devices on 127.0.0.1 that
// this process serves: the exact stream, the system's own error codes, a failure wherever a
// byte may not have arrived, and every wait bounded and calling the blocking hook.
#include <winsock2.h>
//
#include <windows.h>
//
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/network_stream.h"
#include "engine/transfer_procedure.h"
#include "loopback_device.h"
#include "loopback_ports.h"
#include "open_handles.h"
#include "platform/blocking_hook.h"
#include "platform/file_error.h"
#include "platform/sockets_init.h"
#include "support/expected_stream.h"
#include "support/quick_settings.h"
#include "support/record_lines.h"
#include "support/recording_ui.h"
#include "support/temp_folder.h"

namespace {

using engine::NetworkStream;
using engine::TransferProcedure;
using platform::FileError;
using platform::FileErrorCause;
using platform::WaitLimits;
using testing_support::FlashStream;
using testing_support::LoopbackDevice;
using testing_support::QuickLimits;
using testing_support::RecordingUi;
using testing_support::RecordLines;
using testing_support::TempFolder;

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using Calls = std::vector<std::string>;

const Calls kStarted{"EnableDone(0)", "EnableGo(0)", "SetProgress(0)"};

class WindowsSockets : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(platform::InitSockets()); }

    // Sends source to the device at port through the whole procedure, as Go! does.
    void Run(const std::string& host, std::uint16_t port, const std::string& source,
             WaitLimits limits = QuickLimits()) {
        engine::TransferSettings settings = testing_support::QuickSettings(port);
        settings.limits = limits;
        TransferProcedure(settings).Run(host, folder_.Write("main.hex", source), ui_);
    }

    static std::unique_ptr<NetworkStream> Connected(std::uint16_t port,
                                                    WaitLimits limits = QuickLimits(),
                                                    bool readsAnswers = false) {
        auto stream = std::make_unique<NetworkStream>(port, limits, readsAnswers);
        if (!stream->Create() || !stream->SetKeepAlive() || !stream->Connect("127.0.0.1"))
            return nullptr;
        return stream;
    }

    TempFolder folder_;
    RecordingUi ui_;
};

TEST_F(WindowsSockets, TheDeviceGetsTheExactStreamByNameOrDottedAddress) {
    const std::string source = RecordLines(2000, 78);
    for (const char* host : {"127.0.0.1", "localhost"}) {
        ui_ = RecordingUi();
        LoopbackDevice device;
        Run(host, device.Port(), source);
        ASSERT_TRUE(device.WaitUntilClosed()) << host;
        EXPECT_EQ(device.Received(), FlashStream(source)) << host;
        EXPECT_EQ(ui_.CallsWithoutProgress(),
                  (Calls{"EnableDone(0)", "EnableGo(0)", "EnableDone(1)"}))
            << host;
    }
}

TEST_F(WindowsSockets, ADeviceThatFloodsAndChattersWhileItReadsStillGetsEveryByte) {
    LoopbackDevice::Options options;
    options.greeting = std::string(4 * 1024 * 1024, '#');
    options.chatter = "STATUS OK\r\n";
    options.receiveBuffer = 16 * 1024;
    LoopbackDevice device(options);
    const std::string source = RecordLines(20'000, 78);
    Run("127.0.0.1", device.Port(), source);
    ASSERT_TRUE(device.WaitUntilClosed());
    EXPECT_EQ(device.Received(), FlashStream(source));
    EXPECT_TRUE(ui_.messages.empty());
}

// A connection refused by a closed port and a name that no host can have (under .invalid, and
// with blanks, which the name service refuses without asking any server): the system's own
// codes, and the user's message from the table, which has no text of its own for either.
TEST_F(WindowsSockets, FailedConnectsLeaveTheSystemsCodeAndTellTheUser) {
    struct Case {
        const char* host;
        int code;
    };
    const Case cases[] = {{"127.0.0.1", 10061}, {"no such device.invalid", 11001}};
    for (const Case& c : cases) {
        testing_support::RefusingPort port;
        WaitLimits limits = QuickLimits();
        // Windows tries a refused connect again a few times before it gives up.
        limits.connectTimeout = milliseconds(5000);
        NetworkStream stream(port.Port(), limits);
        ASSERT_TRUE(stream.Create()) << c.host;
        ASSERT_TRUE(stream.SetKeepAlive()) << c.host;
        const auto start = Clock::now();
        EXPECT_FALSE(stream.Connect(c.host)) << c.host;
        EXPECT_EQ(stream.LastError(), c.code) << c.host;
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(4)) << c.host;

        ui_ = RecordingUi();
        Run(c.host, port.Port(), "S1\r\n", limits);
        Calls expected = kStarted;
        expected.push_back("ShowMessage(owned, Socket error from connect:\nUnknown Socket Error)");
        expected.push_back("EnableDone(1)");
        EXPECT_EQ(ui_.calls, expected) << c.host;
    }
}

TEST_F(WindowsSockets, AConnectThatIsNeverAnsweredTimesOutAtTheBoundCallingTheHook) {
    testing_support::SilentListener device;
    WaitLimits limits = QuickLimits();
    limits.connectTimeout = milliseconds(300);
    int hookCalls = 0;
    platform::ScopedBlockingHook hook([&] { ++hookCalls; });
    NetworkStream stream(device.Port(), limits);
    ASSERT_TRUE(stream.Create());
    const auto start = Clock::now();
    EXPECT_FALSE(stream.Connect("127.0.0.1"));
    const auto waited = Clock::now() - start;
    EXPECT_EQ(stream.LastError(), 10060);
    EXPECT_GE(waited, milliseconds(300));
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_GE(hookCalls, 10);
}

// Reset or closed in order, a device that goes after part of the stream fails the transfer
// with the error raised past the procedure, Done left as it was.
TEST_F(WindowsSockets, ADeviceThatHangsUpMidStreamIsAFailureNeverASuccess) {
    for (const bool reset : {true, false}) {
        ui_ = RecordingUi();
        LoopbackDevice::Options options;
        options.hangUpAfter = 1000;
        options.resetOnHangUp = reset;
        LoopbackDevice device(options);
        EXPECT_THROW(Run("127.0.0.1", device.Port(), RecordLines(20'000, 78)), FileError) << reset;
        EXPECT_EQ(ui_.CallsWithoutProgress(), (Calls{"EnableDone(0)", "EnableGo(0)"})) << reset;
    }
}

// A device that takes nothing fails the transfer at the stall bound, calling the hook all the
// while: a send that finds no room, or, when every send fits the buffers, the close that waits
// for the bytes to be acknowledged.
TEST_F(WindowsSockets, ADeviceThatReadsNothingFailsAtTheBoundCallingTheHook) {
    struct Case {
        int lines;
        const char* says;
    };
    const Case cases[] = {{200'000, "accepted no data for 1 s"}, {500, "did not acknowledge"}};
    // Long enough for a count of hook calls that a loaded machine cannot upset.
    WaitLimits limits = QuickLimits();
    limits.sendStallTimeout = milliseconds(1000);
    for (const Case& c : cases) {
        LoopbackDevice::Options options;
        options.neverRead = true;
        options.receiveBuffer = 4096;
        LoopbackDevice device(options);
        int hookCalls = 0;
        platform::ScopedBlockingHook hook([&] { ++hookCalls; });
        const std::string source = RecordLines(c.lines, 78);
        const auto start = Clock::now();
        try {
            Run("127.0.0.1", device.Port(), source, limits);
            ADD_FAILURE() << "a device that read nothing was reported as sent to";
        } catch (const FileError& error) {
            EXPECT_EQ(error.Cause(), FileErrorCause::HardIO) << c.lines;
            EXPECT_NE(error.Description().find(c.says), std::string::npos) << error.Description();
        }
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(6)) << c.lines;
        EXPECT_GE(hookCalls, 10) << c.lines;
    }
}

// Every byte reached the device's system, which acknowledged them, but the device closes
// without reading them: its system resets the connection, and the close must say so.
TEST_F(WindowsSockets, ADeviceThatDropsWhatItWasSentUnreadFailsTheClose) {
    LoopbackDevice::Options options;
    options.closeUnreadAfter = milliseconds(500);
    LoopbackDevice device(options);
    WaitLimits limits = QuickLimits();
    limits.closeLinger = milliseconds(3000);
    const auto start = Clock::now();
    EXPECT_THROW(Run("127.0.0.1", device.Port(), RecordLines(10, 40), limits), FileError);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
}

// Where the system keeps no count of unacknowledged bytes (Wine among them), the close sees
// no progress and waits for the whole backlog within the stall bound: the bound here leaves
// a slow device the time to read it.
TEST_F(WindowsSockets, ASlowButHonestReaderGetsEveryByteAndTheCloseSucceeds) {
    LoopbackDevice::Options options;
    options.receiveBuffer = 4096;
    options.readDelay = milliseconds(20);
    options.chatter = "STATUS OK\r\n";
    LoopbackDevice device(options);
    WaitLimits limits = QuickLimits();
    limits.sendStallTimeout = milliseconds(2000);
    const std::string source = RecordLines(4000, 78);  // several times what the close lingers for
    Run("127.0.0.1", device.Port(), source, limits);
    ASSERT_TRUE(device.WaitUntilClosed());
    EXPECT_EQ(device.Received(), FlashStream(source));
    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_EQ(ui_.CallsWithoutProgress().back(), "EnableDone(1)");
}

// A device that closes its side once it has read our end: the close ends as soon as the
// device has acknowledged everything and closed, never after the linger meant for devices
// that do not close. The bound is generous for a loaded machine and still far below the
// linger: a close that waited the linger out fails it whatever the load.
TEST_F(WindowsSockets, TheCloseEndsWhenTheDeviceClosesNotAfterTheLinger) {
    LoopbackDevice device;
    WaitLimits limits;
    limits.hookInterval = milliseconds(10);
    ASSERT_GE(limits.closeLinger, milliseconds(2000));
    auto stream = Connected(device.Port(), limits);
    ASSERT_TRUE(stream);
    const std::string source = FlashStream(RecordLines(2000, 78));
    stream->Write(source.data(), source.size());
    const auto closing = Clock::now();
    stream->Close();
    const auto took = Clock::now() - closing;
    ASSERT_TRUE(device.WaitUntilClosed());
    EXPECT_EQ(device.Received(), source);
    EXPECT_LT(took, limits.closeLinger / 4)
        << std::chrono::duration_cast<milliseconds>(took).count() << " ms";
}

TEST_F(WindowsSockets, AnswersAreKeptForReceiveUntilTheDeviceHangsUp) {
    LoopbackDevice::Options options;
    options.answer = "ACK\r\n";
    options.hangUpAfter = 8;
    options.resetOnHangUp = false;
    LoopbackDevice device(options);
    auto stream = Connected(device.Port(), QuickLimits(), true);
    ASSERT_NE(stream, nullptr);
    const auto answer = [&] {
        std::string got;
        char buffer[64];
        const auto deadline = Clock::now() + std::chrono::seconds(3);
        while (got.size() < 5 && Clock::now() < deadline)
            got.append(buffer, stream->Receive(buffer, sizeof buffer, milliseconds(100)));
        return got;
    };
    stream->Write("S1\r\n", 4);
    EXPECT_EQ(answer(), "ACK\r\n");
    char buffer[64];
    EXPECT_EQ(stream->Receive(buffer, sizeof buffer, milliseconds(50)), 0u);
    stream->Write("S2\r\n", 4);
    EXPECT_EQ(answer(), "ACK\r\n");
    try {
        stream->Receive(buffer, sizeof buffer, std::chrono::seconds(3));
        FAIL() << "the end of the connection read as an answer";
    } catch (const FileError& error) {
        EXPECT_NE(error.Description().find("closed the connection"), std::string::npos)
            << error.Description();
    }
}

TEST_F(WindowsSockets, NoSocketOutlivesTheStreamOnAnyPath) {
    const auto everyPath = [] {
        {
            testing_support::RefusingPort port;
            NetworkStream refused(port.Port(), QuickLimits());
            ASSERT_TRUE(refused.Create());
            EXPECT_FALSE(refused.Connect("127.0.0.1"));
        }
        {
            LoopbackDevice device;
            auto stream = Connected(device.Port());
            ASSERT_NE(stream, nullptr);
            stream->Close();
        }
        {
            LoopbackDevice device;
            auto abandoned = Connected(device.Port());
            ASSERT_NE(abandoned, nullptr);
        }
        {
            LoopbackDevice::Options options;
            options.closeUnreadAfter = milliseconds(100);
            LoopbackDevice device(options);
            auto stream = Connected(device.Port());
            ASSERT_NE(stream, nullptr);
            stream->Write("S1\r\n", 4);
            ASSERT_TRUE(device.WaitUntilClosed());
            EXPECT_THROW(stream->Close(), FileError);
        }
    };
    everyPath();  // whatever the system sets up once for a process is set up now
    const size_t before = testing_support::OpenHandleCount();
    everyPath();
    EXPECT_EQ(testing_support::OpenHandleCount(), before);
}

// A connection given up is closed abortively: the device, which read nothing while the
// sender gave up, then gets neither the rest of the stream nor its terminator.
TEST_F(WindowsSockets, AConnectionGivenUpIsResetAndTheDeviceNeverGetsTheTerminator) {
    const std::string terminator = "S9030000FC\r\n";
    for (const bool destroyed : {false, true}) {
        const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        const int small = 4096;
        ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&small),
                     sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof address;
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(listener, 1), 0);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        auto stream = Connected(ntohs(address.sin_port));
        ASSERT_NE(stream, nullptr);
        const SOCKET device = ::accept(listener, nullptr, nullptr);
        // More than the device's buffer takes, less than the system queues for the sender.
        const std::string lines(32 * 1024, 'S');
        stream->Write(lines.data(), lines.size());
        stream->Write(terminator.data(), terminator.size());
        if (destroyed) {
            stream.reset();
        } else {
            stream->Abandon();
        }

        std::string received;
        int error = 0;
        char buffer[65536];
        for (;;) {
            const int got = ::recv(device, buffer, sizeof buffer, 0);
            if (got <= 0) {
                error = got < 0 ? ::WSAGetLastError() : 0;
                break;
            }
            received.append(buffer, static_cast<size_t>(got));
        }
        ::closesocket(device);
        ::closesocket(listener);
        // Wine reports a reset as the end of the input; after a graceful close the rest would
        // have come, terminator and all.
        EXPECT_TRUE(error == WSAECONNRESET || error == 0) << error;
        EXPECT_LT(received.size(), lines.size()) << destroyed;
        EXPECT_EQ(received.find(terminator), std::string::npos) << destroyed;
    }
}

}  // namespace
