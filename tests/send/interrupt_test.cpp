// SPDX-License-Identifier: GPL-3.0-or-later
// SIGHUP, SIGINT, SIGQUIT and SIGTERM in the middle of a transfer to a serial line, played by
// a pseudo-terminal whose speed the transfer changes: the program stops within a fraction of
// a second, also while the device holds it up and when a second signal follows, puts the
// line's settings and speed back and gives up its exclusive use, reports what was sent,
// leaves nothing open and exits with 128 + the signal's number.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "send/program.h"
#include "send/s_records.h"
#include "send/send_process.h"
#include "support/held_device.h"
#include "support/open_descriptors.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kBytesBeforeSignal = 8 * 1024;

// Plays the device on the terminal's far side: reads slowly, or stops reading for good once
// the signal is due, as a device that holds off flow control.
class SlowDevice {
  public:
    SlowDevice(const testing_support::PseudoTerminal& line, bool stalls)
        : thread_([this, &line, stalls] { Read(line.Master(), stalls); }) {}
    ~SlowDevice() {
        stop_ = true;
        thread_.join();
    }

    // Waits, at most ten seconds, until enough has arrived for the signal to land mid-stream.
    bool WaitForSignalPoint() const {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (received_ < kBytesBeforeSignal && Clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(2));
        return received_ >= kBytesBeforeSignal;
    }

  private:
    void Read(int master, bool stalls) {
        char buffer[512];
        while (!stop_) {
            if (stalls && received_ >= kBytesBeforeSignal) {
                std::this_thread::sleep_for(milliseconds(5));
                continue;
            }
            pollfd pfd{master, POLLIN, 0};
            if (::poll(&pfd, 1, 10) <= 0) continue;
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got > 0) received_ += static_cast<std::size_t>(got);
            std::this_thread::sleep_for(milliseconds(1));
        }
    }

    std::atomic<std::size_t> received_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

bool SameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && ::cfgetospeed(&a) == ::cfgetospeed(&b);
}

struct Interruption {
    int signal;
    bool deviceStalls;
    const char* name;
    const char* signalName;
    bool twice = false;  // a second signal follows the first at once
};

class Interrupt : public testing::TestWithParam<Interruption> {
  protected:
    testing_support::TempDir dir_;
    const std::string source_ = dir_.Write("main.hex", testing_support::SRecordFile(30'000));
    const std::string log_ = dir_.File("run.jsonl");
    testing_support::PseudoTerminal line_;
};

TEST_P(Interrupt, StopsPromptlyRestoresTheLineAndReportsWhatWasSent) {
    SlowDevice device(line_, GetParam().deviceStalls);
    testing_support::SendProcess program(
        {"--json", "--log", log_, "--baud", "19200", source_, line_.SlavePath() + ":"});
    ASSERT_TRUE(device.WaitForSignalPoint());
    ASSERT_TRUE(line_.Exclusive());
    const auto signalled = Clock::now();
    program.Signal(GetParam().signal);
    if (GetParam().twice) program.Signal(GetParam().signal);
    const auto outcome = program.Wait(std::chrono::seconds(10));
    const auto took = Clock::now() - signalled;

    ASSERT_TRUE(outcome.finishedInTime);
    const int status = 128 + GetParam().signal;
    EXPECT_EQ(outcome.status, status) << outcome.err;
    EXPECT_LT(took, milliseconds(1500));
    EXPECT_TRUE(SameSettings(line_.CurrentSettings(), line_.UserSettings()));
    EXPECT_FALSE(line_.Exclusive());
    const std::string signalName = GetParam().signalName;
    EXPECT_NE(outcome.err.find("  interrupted after "), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("Interrupted by " + signalName), std::string::npos) << outcome.err;

    std::istringstream lines(outcome.out);
    std::string first;
    std::string second;
    ASSERT_TRUE(std::getline(lines, first) && std::getline(lines, second)) << outcome.out;
    const auto target = nlohmann::json::parse(first);
    const auto summary = nlohmann::json::parse(second);
    EXPECT_EQ(target["status"], status);
    EXPECT_EQ(target["result"], "error");
    EXPECT_GE(target["bytes"].get<std::uint64_t>(), kBytesBeforeSignal);
    EXPECT_LT(target["bytes"].get<std::uint64_t>(), summary["stream_bytes"].get<std::uint64_t>());
    EXPECT_EQ(summary["status"], status);
    const auto logged = nlohmann::json::parse(testing_support::ReadAll(log_));
    EXPECT_EQ(logged["status"], status);
    EXPECT_EQ(logged["result"], "error");
}

INSTANTIATE_TEST_SUITE_P(
    Signals, Interrupt,
    testing::Values(Interruption{SIGINT, false, "SigintWhileTheDeviceReads", "SIGINT"},
                    Interruption{SIGTERM, false, "SigtermWhileTheDeviceReads", "SIGTERM"},
                    Interruption{SIGINT, true, "SigintWhileTheDeviceHoldsItUp", "SIGINT"},
                    Interruption{SIGHUP, false, "SighupWhileTheDeviceReads", "SIGHUP"},
                    Interruption{SIGHUP, true, "SighupWhileTheDeviceHoldsItUp", "SIGHUP"},
                    Interruption{SIGQUIT, false, "SigquitWhileTheDeviceReads", "SIGQUIT"},
                    Interruption{SIGTERM, true, "TwoSigtermsWhileTheDeviceHoldsItUp", "SIGTERM",
                                 true}),
    [](const testing::TestParamInfo<Interruption>& info) { return std::string(info.param.name); });

// A wait for an answer blocks on the line and on the request to stop alone: the request
// ends it at once, however long the answer may take.
TEST_F(Interrupt, EndsAWaitForAnAnswer) {
    testing_support::SendProcess program(
        {"--expect", "OK", "--expect-timeout", "600000", source_, line_.SlavePath() + ":"});
    // The header has arrived: the program waits for its answer, which never comes.
    pollfd pfd{line_.Master(), POLLIN, 0};
    ASSERT_EQ(::poll(&pfd, 1, 10'000), 1);
    program.Signal(SIGINT);
    const auto outcome = program.Wait(std::chrono::seconds(10));
    ASSERT_TRUE(outcome.finishedInTime);
    EXPECT_EQ(outcome.status, 130) << outcome.err;
    EXPECT_NE(outcome.err.find("Interrupted by SIGINT"), std::string::npos) << outcome.err;
    EXPECT_TRUE(SameSettings(line_.CurrentSettings(), line_.UserSettings()));
}

// A network device that the test holds while the signal comes, and releases only after the
// program ended: the program reset the connection, so the device gets neither the rest of
// what was queued nor the terminator, whatever the signal.
class NetworkInterrupt : public testing::TestWithParam<int> {};

TEST_P(NetworkInterrupt, ResetsTheConnectionSoThatTheDeviceNeverGetsTheTerminator) {
    testing_support::TempDir dir;
    const std::string source = dir.Write("main.hex", testing_support::SRecordFile(30'000));
    testing_support::HeldDevice device;
    testing_support::SendProcess program({"-q", "--port", device.PortText(), source, "127.0.0.1"});
    ASSERT_TRUE(device.HoldUntilQueued(1));
    program.Signal(GetParam());
    const auto outcome = program.Wait(std::chrono::seconds(10));
    ASSERT_TRUE(outcome.finishedInTime);
    EXPECT_EQ(outcome.status, 128 + GetParam()) << outcome.err;

    const testing_support::HeldDevice::Ending ending = device.Release();
    ASSERT_TRUE(ending.finished);
    EXPECT_TRUE(ending.reset);
    // Neither the source's termination record nor the terminator after it.
    EXPECT_EQ(ending.received.find("\r\nS9"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, NetworkInterrupt, testing::Values(SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGINT ? "Sigint" : "Sighup");
                         });

// In this process, so that its descriptors can be counted: the program's own signal
// handling takes the signal, and everything the run opened is closed again.
TEST_F(Interrupt, LeavesNothingOpen) {
    const int before = testing_support::OpenDescriptorCount();
    int status = -1;
    {
        SlowDevice device(line_, true);
        const std::string target = line_.SlavePath() + ":";
        std::thread run([&] {
            const char* argv[] = {"brindlecast-send", "-q", source_.c_str(), target.c_str()};
            status = sender::RunProgram(4, argv);
        });
        EXPECT_TRUE(device.WaitForSignalPoint());
        ::kill(::getpid(), SIGINT);
        run.join();
    }
    EXPECT_EQ(status, 130);
    EXPECT_EQ(testing_support::OpenDescriptorCount(), before);
    EXPECT_TRUE(SameSettings(line_.CurrentSettings(), line_.UserSettings()));
}

}  // namespace
