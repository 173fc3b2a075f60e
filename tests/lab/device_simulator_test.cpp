// SPDX-License-Identifier: GPL-3.0-or-later
// brindlecast-device on 127.0.0.1, each of its behaviours against a plain socket.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "lab/child_process.h"
#include "lab/device_lab.h"
#include "lab/lab_sources.h"
#include "platform/posix/unique_fd.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using platform::UniqueFd;

// A device that listens on a free port of 127.0.0.1.
class LoopbackDevice {
  public:
    // Starts the simulator and returns once it has announced its port, so a test can connect
    // straight away. Extra arguments select the behaviour under test.
    explicit LoopbackDevice(const std::vector<std::string>& behaviour) {
        // Both ends close on exec, so the program gets the write end only through the explicit
        // passing below.
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        UniqueFd ready(ends[0]);
        const UniqueFd programEnd(ends[1]);
        lab::Launch launch;
        launch.argv = {lab::DefaultSimulatorProgram(),
                       "--bind",
                       "127.0.0.1",
                       "--port",
                       "0",
                       "--ready-fd",
                       "3",
                       "--received",
                       Received(),
                       "--verdict",
                       Verdict()};
        launch.argv.insert(launch.argv.end(), behaviour.begin(), behaviour.end());
        // The target number 3 must agree with the "--ready-fd" argument above.
        launch.passed = {{programEnd.Get(), 3}};
        launch.outputPath = dir_.File("device.log");
        process_ = lab::ChildProcess(launch);
        pollfd pfd{ready.Get(), POLLIN, 0};
        // Zeroed and read with one byte to spare, so the text is terminated whatever arrives.
        char line[32] = {};
        if (::poll(&pfd, 1, 10'000) <= 0 || ::read(ready.Get(), line, sizeof line - 1) <= 0)
            throw std::runtime_error("the device did not start");
        // From "ready 40123\n" the six characters of "ready " are cut, and stoi stops at the line
        // feed: 40123.
        port_ = static_cast<std::uint16_t>(std::stoi(std::string(line).substr(6)));
    }

    UniqueFd Connect() const {
        UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port_);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("connect failed");
        // Bounds each receive to 5 s, so ReadToEnd returns with an error instead of hanging when
        // the device keeps the connection open.
        const timeval bound{5, 0};
        ::setsockopt(socket.Get(), SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
        return socket;
    }

    std::string Received() const { return dir_.File("received.bin"); }
    std::string Verdict() const { return dir_.File("verdict.json"); }

    // Polls because the device writes its verdict only after the session has ended, which may be
    // later than the moment the test sees the connection close.
    std::optional<lab::Verdict> WaitForVerdict() const {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (auto verdict = lab::ReadVerdictFile(Verdict())) return verdict;
            std::this_thread::sleep_for(5ms);
        }
        return std::nullopt;
    }

  private:
    // Members are destroyed in reverse order, so the process object goes before the directory that
    // holds the device's files.
    testing_support::TempDir dir_;
    lab::ChildProcess process_;
    std::uint16_t port_ = 0;
};

// A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
void SendAll(int socket, const std::string& bytes) {
    ASSERT_EQ(::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
}

// What the socket reads until the device closes or resets, or 5 s pass; errno when it failed.
std::string ReadToEnd(int socket, int* error = nullptr) {
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        if (got > 0) {
            bytes.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        // Zero stands for an orderly close. Otherwise errno tells a reset, ECONNRESET, from the
        // receive timeout, EAGAIN.
        if (error != nullptr) *error = got < 0 ? errno : 0;
        return bytes;
    }
}

// Poll reports arriving data as well as a close or reset, so this fits only devices that send no
// answer.
bool ClosesWithin(int socket, std::chrono::milliseconds time) {
    pollfd pfd{socket, POLLIN, 0};
    return ::poll(&pfd, 1, static_cast<int>(time.count())) > 0;
}

const lab::LabSource kSource = lab::SRecordSource(4096);

TEST(DeviceSimulator, ClosesAfterTheTerminatorAndKeepsWhatItGot) {
    LoopbackDevice device({});
    const UniqueFd socket = device.Connect();
    SendAll(socket.Get(), kSource.Framed());
    // Starts at a value ReadToEnd does not report for an orderly close, so the 0 expected below
    // must come from the call.
    int error = -1;
    EXPECT_EQ(ReadToEnd(socket.Get(), &error), "");
    EXPECT_EQ(error, 0) << "an orderly close, not a reset";
    const auto verdict = device.WaitForVerdict();
    ASSERT_TRUE(verdict);
    EXPECT_TRUE(verdict->FramingSound()) << verdict->Summary();
    EXPECT_EQ(verdict->ending, "closed after the terminator");
    EXPECT_EQ(verdict->bytes, kSource.Framed().size());
    EXPECT_EQ(verdict->dataLines, kSource.lines.size());
    EXPECT_GT(verdict->terminatorAtNs, 0);
    EXPECT_EQ(testing_support::ReadAll(device.Received()), kSource.Framed());
}

TEST(DeviceSimulator, ReportsTheFirstBreakOfTheFraming) {
    LoopbackDevice device({});
    const UniqueFd socket = device.Connect();
    // The length is given because the text holds a NUL, at which a plain C string would end. The
    // header takes bytes 0 to 7, the S0 record and its CR LF 8 to 25, "S1" 26 and 27, and the lone
    // LF is byte 28.
    SendAll(socket.Get(), std::string("FLASH\r\n\0S00600004844521B\r\nS1\n", 29));
    ::shutdown(socket.Get(), SHUT_WR);
    // Only the sending side was shut down, so the socket can still wait for the device to close.
    // No terminator was sent, so it is the end of the stream that ends the session.
    ReadToEnd(socket.Get());
    const auto verdict = device.WaitForVerdict();
    ASSERT_TRUE(verdict);
    EXPECT_EQ(verdict->problem, "a line ends in LF without CR (at byte 28)");
    EXPECT_EQ(verdict->ending, "peer closed");
}

TEST(DeviceSimulator, HoldsTheConnectionOpenAfterTheSenderCloses) {
    LoopbackDevice device({"--hold"});
    const UniqueFd socket = device.Connect();
    SendAll(socket.Get(), kSource.Framed());
    ::shutdown(socket.Get(), SHUT_WR);
    const auto verdict = device.WaitForVerdict();
    ASSERT_TRUE(verdict);
    EXPECT_EQ(verdict->ending, "held open");
    EXPECT_TRUE(verdict->FramingSound());
    // The verdict is written after the session has ended, so a device that closed its side would
    // have done so by now, and the poll would report it.
    EXPECT_FALSE(ClosesWithin(socket.Get(), 300ms));
}

TEST(DeviceSimulator, StopsReadingAtTheByteItWasGiven) {
    LoopbackDevice device({"--stop-reading-at", "100", "--receive-buffer", "4096"});
    const UniqueFd socket = device.Connect();
    SendAll(socket.Get(), kSource.Framed());
    const auto verdict = device.WaitForVerdict();
    ASSERT_TRUE(verdict);
    EXPECT_EQ(verdict->ending, "stopped reading");
    EXPECT_EQ(verdict->bytes, 100u);
    // The file holds exactly the first 100 bytes, because the device never asks the socket for
    // more than its limit allows.
    EXPECT_EQ(testing_support::ReadAll(device.Received()), kSource.Framed().substr(0, 100));
    EXPECT_FALSE(ClosesWithin(socket.Get(), 300ms));
}

TEST(DeviceSimulator, ResetsAtTheByteItWasGiven) {
    LoopbackDevice device({"--reset-at", "50"});
    const UniqueFd socket = device.Connect();
    SendAll(socket.Get(), kSource.Framed());
    // Starts at 0, the value for an orderly close, so only a real reset satisfies the check below.
    int error = 0;
    ReadToEnd(socket.Get(), &error);
    EXPECT_EQ(error, ECONNRESET);
    const auto verdict = device.WaitForVerdict();
    ASSERT_TRUE(verdict);
    EXPECT_EQ(verdict->ending, "reset");
    EXPECT_EQ(verdict->bytes, 50u);
}

TEST(DeviceSimulator, AnswersTheHeaderEachLineAndTheTerminator) {
    // The doubled backslashes pass the escapes on as typed characters; the device itself turns
    // them into CR and LF.
    LoopbackDevice device({"--answer", "OK\\r\\n"});
    const UniqueFd socket = device.Connect();
    const lab::LabSource source{{"1,2,", "3,4,"}, false};
    SendAll(socket.Get(), source.Framed());
    std::string answers;
    // One answer for the header, two for the lines and one for the terminator make four.
    for (int i = 0; i < 4; ++i) answers += "OK\r\n";
    // The device closes after the terminator by default, so the read ends by itself once the last
    // answer is in.
    EXPECT_EQ(ReadToEnd(socket.Get()), answers);
}

}  // namespace
