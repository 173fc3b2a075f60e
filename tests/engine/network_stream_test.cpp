// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/network_stream.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "engine/socket_error_reporter.h"
#include "platform/blocking_hook.h"
#include "platform/file_error.h"
#include "platform/posix/errno_socket_codes.h"
#include "platform/posix/unique_fd.h"
#include "support/loopback_receiver.h"
#include "support/open_descriptors.h"
#include "support/quick_settings.h"
#include "support/recording_ui.h"
#include "support/refusing_port.h"
#include "support/silent_listener.h"

namespace {

using engine::NetworkStream;
using engine::SocketErrorReporter;
using platform::FileError;
using testing_support::LoopbackReceiver;
using testing_support::RefusingPort;
using testing_support::SilentListener;

using testing_support::QuickLimits;

// Checks the TCP stream over the loopback interface: delivery, refusal, timeouts, resets,
// descriptor use and the codes and texts reported for failures. This helper takes the steps in the
// order a transfer needs, create, keep-alive, connect, and gives null if one fails, so callers
// assert on the result before writing. The peers differ in how they misbehave: one refuses, one
// never answers, one does not read, one hangs up. Connect failures leave a Windows Sockets code in
// LastError, while failures in Write and Close are thrown as FileError.
std::unique_ptr<NetworkStream> Connected(const std::string& host, std::uint16_t port,
                                         platform::WaitLimits limits = QuickLimits()) {
    auto stream = std::make_unique<NetworkStream>(port, limits);
    if (!stream->Create() || !stream->SetKeepAlive() || !stream->Connect(host)) return nullptr;
    return stream;
}

TEST(NetworkStream, SendsEveryByteToTheDeviceByNameOrDottedAddress) {
    for (const char* host : {"127.0.0.1", "localhost"}) {
        LoopbackReceiver device;
        auto stream = Connected(host, device.Port());
        ASSERT_NE(stream, nullptr) << host;
        // The NUL in the eighth place must arrive like any other byte, hence the explicit length:
        // 7 for the header text, 1 for the NUL, 4 for the record.
        const std::string bytes("FLASH\r\n\0S1\r\n", 12);
        stream->Write(bytes.data(), bytes.size());
        stream->Flush();
        stream->Close();
        // The received bytes are compared after the connection has ended, when no more can be on
        // their way.
        ASSERT_TRUE(device.WaitUntilClosed()) << host;
        EXPECT_EQ(device.Received(), bytes) << host;
    }
}

TEST(NetworkStream, ARefusedConnectionLeavesTheCodeForConnectionRefused) {
    RefusingPort port;
    NetworkStream stream(port.Port(), QuickLimits());
    ASSERT_TRUE(stream.Create());
    ASSERT_TRUE(stream.SetKeepAlive());
    EXPECT_FALSE(stream.Connect("127.0.0.1"));
    // The refusal keeps its Windows Sockets number, although the reporter has no text of its own
    // for it and falls back to the general one.
    EXPECT_EQ(stream.LastError(), 10061);
    EXPECT_STREQ(SocketErrorReporter::TextFor(stream.LastError()), "Unknown Socket Error");
}

TEST(NetworkStream, AConnectThatIsNeverAnsweredTimesOutAtTheBoundCallingTheHook) {
    SilentListener device;
    platform::WaitLimits limits = QuickLimits();
    limits.connectTimeout = std::chrono::milliseconds(300);
    int hookCalls = 0;
    platform::ScopedBlockingHook hook([&] { ++hookCalls; });
    NetworkStream stream(device.Port(), limits);
    ASSERT_TRUE(stream.Create());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(stream.Connect("127.0.0.1"));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(stream.LastError(), 10060);
    // The lower bound shows that the connect did not give up early, the upper one that the
    // configured 300 ms count and not the system's much longer timeout.
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_LT(waited, std::chrono::seconds(5));
    // Ten calls in about 300 ms mean that the wait is cut into slices of roughly 30 ms or less.
    EXPECT_GE(hookCalls, 10);
}

TEST(NetworkStream, CallsTheBlockingHookWhileASendWaitsAndGivesUpAtTheBound) {
    LoopbackReceiver::Options options;
    options.neverRead = true;
    // A small receive buffer fills quickly, so the sender soon has to wait.
    options.receiveBuffer = 4096;
    LoopbackReceiver device(options);
    int hookCalls = 0;
    platform::ScopedBlockingHook hook([&] { ++hookCalls; });
    auto stream = Connected("127.0.0.1", device.Port());
    ASSERT_NE(stream, nullptr);
    const std::string block(1 << 20, 'S');
    const auto start = std::chrono::steady_clock::now();
    try {
        // The system's socket buffers take the first blocks even though nobody reads. 256 MiB is
        // far beyond what they hold, so a later write must wait and hit the send limit.
        for (int i = 0; i < 256; ++i) stream->Write(block.data(), block.size());
        FAIL() << "256 MiB went to a device that reads nothing";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Cause(), platform::FileErrorCause::HardIO);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_GE(hookCalls, 10);
}

TEST(NetworkStream, ADeviceThatHangsUpGivesAFileErrorNotASignal) {
    LoopbackReceiver::Options options;
    options.hangUpAfter = 100;
    LoopbackReceiver device(options);
    auto stream = Connected("127.0.0.1", device.Port());
    ASSERT_NE(stream, nullptr);
    const std::string line(4096, 'S');
    // One write is not enough: it may land in the local buffer before the hang-up is noticed. A
    // later send on the broken connection would by default raise SIGPIPE and end the process, so
    // the stream has to turn that into an exception.
    EXPECT_THROW(
        {
            for (int i = 0; i < 100000; ++i) stream->Write(line.data(), line.size());
        },
        FileError);
}

// A device that took and acknowledged every byte but then reset the connection: the close
// fails, in words that say every byte was acknowledged.
TEST(NetworkStream, AResetAfterEveryByteWasAcknowledgedSaysSo) {
    const std::string bytes(10000, 'S');
    LoopbackReceiver::Options options;
    // The device hangs up exactly at the last byte, so no data is missing and Close is the step
    // that has to notice the reset.
    options.hangUpAfter = bytes.size();
    LoopbackReceiver device(options);
    auto stream = Connected("127.0.0.1", device.Port());
    ASSERT_NE(stream, nullptr);
    // Outside the try block: an error thrown here would fail the test, since the message belongs
    // to Close.
    stream->Write(bytes.data(), bytes.size());
    try {
        stream->Close();
        FAIL() << "a reset passed for a finished transfer";
    } catch (const FileError& error) {
        EXPECT_NE(error.Description().find("after it had acknowledged every byte"),
                  std::string::npos)
            << error.Description();
    }
    ASSERT_TRUE(device.WaitUntilClosed());
    EXPECT_EQ(device.Received(), bytes);
}

TEST(NetworkStream, CloseDeliversEverythingWhileTheDeviceTalksBack) {
    LoopbackReceiver::Options options;
    options.greeting = std::string(64 * 1024, 'g');
    options.receiveBuffer = 4096;
    options.readDelay = std::chrono::milliseconds(1);
    LoopbackReceiver device(options);
    auto stream = Connected("127.0.0.1", device.Port());
    ASSERT_NE(stream, nullptr);
    // The greeting lies unread on our side, which a plain close would answer with a reset.
    ASSERT_TRUE(device.WaitUntilGreeted());
    std::string expected;
    // The lines come to 288,890 bytes: 20,000 times 10 fixed characters plus 88,890 digits. With a
    // 4096-byte receive buffer and a delayed reader, much of that is still unsent or unread when
    // Close is called.
    for (int i = 0; i < 20000; ++i) expected += "S1130000" + std::to_string(i) + "\r\n";
    // The terminator ends in a NUL, which the explicit length of 4 keeps.
    expected += std::string(".\r\n\0", 4);
    stream->Write(expected.data(), expected.size());
    stream->Close();
    ASSERT_TRUE(device.WaitUntilClosed());
    EXPECT_EQ(device.Received(), expected);
}

TEST(NetworkStream, NoDescriptorOutlivesTheStreamOnAnyPath) {
    // The peers live in this process too, so each case has a block of its own that closes both
    // ends before the final count.
    const int before = testing_support::OpenDescriptorCount();
    {
        RefusingPort port;
        NetworkStream refused(port.Port(), QuickLimits());
        ASSERT_TRUE(refused.Create());
        EXPECT_FALSE(refused.Connect("127.0.0.1"));
    }
    {
        LoopbackReceiver device;
        auto stream = Connected("127.0.0.1", device.Port());
        ASSERT_NE(stream, nullptr);
        stream->Close();
    }
    {
        LoopbackReceiver device;
        // Never closed by hand, so the destructor has to free the socket.
        auto abandoned = Connected("127.0.0.1", device.Port());
        ASSERT_NE(abandoned, nullptr);
    }
    EXPECT_EQ(testing_support::OpenDescriptorCount(), before);
}

// What a user can meet: a refused or timed-out connect, no descriptors or buffers left, and
// names that cannot be looked up; other errnos keep their own number.
TEST(SocketErrorCodes, MapTheFailuresUsersMeetOntoWindowsSocketsCodes) {
    EXPECT_EQ(platform::SocketCodeFromErrno(ECONNREFUSED), 10061);
    EXPECT_EQ(platform::SocketCodeFromErrno(ETIMEDOUT), 10060);
    EXPECT_EQ(platform::SocketCodeFromErrno(EMFILE), 10024);
    EXPECT_EQ(platform::SocketCodeFromErrno(ENOBUFS), 10055);
    // An errno without a counterpart passes through unchanged, which later lets the text call it a
    // system error.
    EXPECT_EQ(platform::SocketCodeFromErrno(EOVERFLOW), EOVERFLOW);
    EXPECT_EQ(platform::SocketCodeFromLookup(EAI_NONAME, 0), 11001);
    EXPECT_EQ(platform::SocketCodeFromLookup(EAI_AGAIN, 0), 11002);
    // EAI_SYSTEM means that the lookup failed for the reason in errno, so the second argument
    // decides and EMFILE gives 10024 as it does above.
    EXPECT_EQ(platform::SocketCodeFromLookup(EAI_SYSTEM, EMFILE), 10024);
}

// A code is told in the system's words with its number; an errno that has no code is called
// the system error it is, never a socket error.
TEST(SocketErrorCodes, AreNamedInTheSystemsWords) {
    struct Case {
        int error;
        const char* text;
    };
    // The first two errnos have codes, 10054 and 10042. EOPNOTSUPP has none here and keeps its
    // Linux number, 95, so the words change to "system error".
    const Case cases[] = {
        {ECONNRESET, "Connection reset by peer (socket error 10054)"},
        {ENOPROTOOPT, "Protocol not available (socket error 10042)"},
        {EOPNOTSUPP, "Operation not supported (system error 95)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::SocketErrorText(platform::SocketCodeFromErrno(c.error)), c.text);
}

// A few texts users see, the trailing blank of one kept; every code without a text of its
// own, refused and timed-out connects among them, gets the fallback.
TEST(SocketErrorReporter, AppendsTheCodesTextToThePrefixOwnedByTheWindow) {
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {10024, "No more file descriptors are available."},
        {10044, "The specified socket type is not supported in this address family. "},
        {10055, "No buffer space is available. The socket cannot be created."},
        {10061, "Unknown Socket Error"},
        {10060, "Unknown Socket Error"},
        {11001, "Unknown Socket Error"},
        {0, "Unknown Socket Error"},
    };
    for (const Case& c : cases) {
        // A fresh recorder for each code, so that exactly one call is expected each time.
        testing_support::RecordingUi ui;
        SocketErrorReporter::Report("Socket error from create:\n", c.code, ui);
        ASSERT_EQ(ui.calls.size(), 1u);
        EXPECT_EQ(ui.calls[0],
                  std::string("ShowMessage(owned, Socket error from create:\n") + c.text + ")");
    }
}

}  // namespace
