// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog program as it starts and as it is stopped. Stopped in the middle of a transfer to a
// serial line, played by a pseudo-terminal whose device has stopped reading: by a signal, a second
// one following at once, or by the display going away. The line gets its settings back and loses
// its exclusive use, and the program ends with 128 + the signal's number (129 for the display).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/send/s_records.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kBytesBeforeStop = 4096;

// Reads the line until enough has come, then holds it up for good.
class StoppingDevice {
  public:
    explicit StoppingDevice(int master) : thread_([this, master] { Read(master); }) {}
    ~StoppingDevice() {
        stop_ = true;
        thread_.join();
    }
    bool WaitUntilHeld() const {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (received_ < kBytesBeforeStop && Clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(2));
        return received_ >= kBytesBeforeStop;
    }

  private:
    void Read(int master) {
        char buffer[512];
        while (!stop_) {
            if (received_ >= kBytesBeforeStop) {
                std::this_thread::sleep_for(milliseconds(5));
                continue;
            }
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got > 0)
                received_ += static_cast<std::size_t>(got);
            else
                std::this_thread::sleep_for(milliseconds(1));
        }
    }

    std::atomic<std::size_t> received_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class Child {
  public:
    // keep: a descriptor the child gets as number 3; closed: it starts with its standard
    // descriptors closed instead of on /dev/null.
    Child(std::vector<std::string> words, const std::vector<std::string>& environment,
          int keep = -1, bool closed = false) {
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            const int nothing = ::open("/dev/null", O_RDWR);
            ::dup2(nothing, STDIN_FILENO);
            ::dup2(nothing, STDOUT_FILENO);
            if (keep >= 0) ::dup2(keep, 3);
            if (closed)
                for (int descriptor = 0; descriptor <= 2; ++descriptor) ::close(descriptor);
            for (const std::string& setting : environment)
                ::putenv(const_cast<char*>(setting.c_str()));
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    void Signal(int signal) const { ::kill(pid_, signal); }
    pid_t Pid() const { return pid_; }
    // The exit status, -1 when it was killed or did not end within the bound.
    int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        const auto deadline = Clock::now() + timeout;
        int status = 0;
        pid_t ended = 0;
        while ((ended = ::waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(2));
        if (ended == 0) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
};

bool SameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && ::cfgetospeed(&a) == ::cfgetospeed(&b);
}

struct Stop {
    const char* name;
    int signal;
    bool twice;
};

class DialogStop : public testing::TestWithParam<Stop> {
  protected:
    void SetUp() override {
        // The transfer changes the line's settings, so that a line left behind shows.
        termios changed = line_.UserSettings();
        ::cfsetospeed(&changed, B9600);
        ::cfsetispeed(&changed, B9600);
        ASSERT_EQ(::tcsetattr(line_.Master(), TCSANOW, &changed), 0);
        before_ = line_.CurrentSettings();
    }

    testing_support::TempDir dir_;
    const std::string source_ = dir_.Write("main.hex", testing_support::SRecordFile(30'000));
    testing_support::PseudoTerminal line_;
    termios before_{};
};

TEST_P(DialogStop, PutsTheLineBackAndEndsWithTheSignalsStatus) {
    StoppingDevice device(line_.Master());
    Child program({BRINDLECAST_DIALOG_DRIVER, line_.SlavePath() + ":", source_},
                  {"QT_QPA_PLATFORM=offscreen"});
    ASSERT_TRUE(device.WaitUntilHeld());
    ASSERT_TRUE(line_.Exclusive());
    program.Signal(GetParam().signal);
    if (GetParam().twice) program.Signal(GetParam().signal);
    EXPECT_EQ(program.Wait(), 128 + GetParam().signal);
    EXPECT_TRUE(SameSettings(line_.CurrentSettings(), before_));
    EXPECT_FALSE(line_.Exclusive());
}

INSTANTIATE_TEST_SUITE_P(
    Signals, DialogStop,
    testing::Values(Stop{"Sighup", SIGHUP, false}, Stop{"Sigterm", SIGTERM, false},
                    Stop{"Sigint", SIGINT, false}, Stop{"Sigquit", SIGQUIT, false},
                    Stop{"TwoSigterms", SIGTERM, true}),
    [](const testing::TestParamInfo<Stop>& info) { return std::string(info.param.name); });

// A display server of the test's own, on the first free display: it says which it took once
// it is ready for clients.
class OwnDisplay {
  public:
    OwnDisplay() {
        int ready[2];
        if (::pipe(ready) != 0) return;
        server_ = std::make_unique<Child>(
            std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "3", "-nolisten", "tcp",
                                     "-screen", "0", "800x600x24"},
            std::vector<std::string>{}, ready[1]);
        ::close(ready[1]);
        std::string number;
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        char digit = 0;
        while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
            pollfd readable{ready[0], POLLIN, 0};
            if (::poll(&readable, 1, 100) <= 0) continue;
            if (::read(ready[0], &digit, 1) != 1) break;
            number += digit;
        }
        ::close(ready[0]);
        if (number.find('\n') != std::string::npos)
            name_ = ":" + number.substr(0, number.find('\n'));
    }

    // Empty when the server did not come up.
    const std::string& Name() const { return name_; }
    // The server goes away, as one that is shut down does, and cleans up after itself.
    void Kill() {
        server_->Signal(SIGTERM);
        server_->Wait();
    }

  private:
    std::unique_ptr<Child> server_;
    std::string name_;
};

TEST_F(DialogStop, ALostDisplayPutsTheLineBackAndEndsAsAHangUp) {
    OwnDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    StoppingDevice device(line_.Master());
    Child program({BRINDLECAST_DIALOG_DRIVER, line_.SlavePath() + ":", source_},
                  {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display.Name()});
    ASSERT_TRUE(device.WaitUntilHeld());
    ASSERT_TRUE(line_.Exclusive());
    display.Kill();
    EXPECT_EQ(program.Wait(), 128 + SIGHUP);
    EXPECT_TRUE(SameSettings(line_.CurrentSettings(), before_));
    EXPECT_FALSE(line_.Exclusive());
}

// Started with its standard streams closed, the dialog sends exactly the stream to a device
// that is a regular file, none of its own text, and holds /dev/null on those descriptors.
TEST(DialogStart, WithItsStandardStreamsClosedSendsExactlyTheStream) {
    testing_support::TempDir dir;
    const std::string file = testing_support::SRecordFile(200);
    const std::string source = dir.Write("main.hex", file);
    const std::string device = dir.Write("device.bin", "");
    const std::string stream =
        std::string("FLASH\r\n\0", 8) + "S00600004844521B\r\n" + file + std::string(".\r\n\0", 4);
    Child program({BRINDLECAST_DIALOG_DRIVER, device + ":", source}, {"QT_QPA_PLATFORM=offscreen"},
                  -1, true);
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (std::filesystem::file_size(device) < stream.size() && Clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(5));
    EXPECT_EQ(testing_support::ReadAll(device), stream);
    const std::string descriptors = "/proc/" + std::to_string(program.Pid()) + "/fd/";
    for (const char* descriptor : {"0", "1", "2"})
        EXPECT_EQ(std::filesystem::read_symlink(descriptors + descriptor), "/dev/null")
            << descriptor;
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(), 128 + SIGTERM);
}

}  // namespace
