// The live line on a terminal: standard error is a pseudo-terminal of the test's, the target
// a serial line read at a steady pace. The line shows percent, bytes of the total,
// throughput and time left, is redrawn no more than ten times a second, and the target ends
// with its final line. Not on a terminal only the final line is written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/unique_fd.h"
#include "send/s_records.h"
#include "send/send_process.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Reads a terminal's far side into text until stopped, at most chunk bytes every pause.
class TerminalReader {
  public:
    TerminalReader(int master, std::size_t chunk, milliseconds pause)
        : thread_([this, master, chunk, pause] { Read(master, chunk, pause); }) {}
    ~TerminalReader() { Stop(); }

    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    std::string Text() {
        std::lock_guard<std::mutex> lock(mutex_);
        return text_;
    }

  private:
    void Read(int master, std::size_t chunk, milliseconds pause) {
        std::vector<char> buffer(chunk);
        for (;;) {
            pollfd pfd{master, POLLIN, 0};
            const bool ready = ::poll(&pfd, 1, 10) > 0;
            const ssize_t got = ready ? ::read(master, buffer.data(), buffer.size()) : 0;
            if (got > 0) {
                std::lock_guard<std::mutex> lock(mutex_);
                text_.append(buffer.data(), static_cast<std::size_t>(got));
            } else if (stop_) {
                return;  // nothing more is waiting
            }
            if (pause.count() > 0) std::this_thread::sleep_for(pause);
        }
    }

    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string text_;
    std::thread thread_;
};

std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class LiveDisplay : public testing::Test {
  protected:
    testing_support::TempDir dir_;
    const std::string source_ = dir_.Write("main.hex", testing_support::SRecordFile(15'000));
    testing_support::PseudoTerminal device_;
};

TEST_F(LiveDisplay, OnATerminalTheLineIsRedrawnAtMostTenTimesASecond) {
    testing_support::PseudoTerminal terminal;
    TerminalReader screen(terminal.Master(), 65536, milliseconds(0));
    // About 800 KB/s: a transfer of a second or so.
    TerminalReader deviceSide(device_.Master(), 4096, milliseconds(5));
    const auto started = Clock::now();
    const platform::UniqueFd standardError(
        ::open(terminal.SlavePath().c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    testing_support::SendProcess program({source_, device_.SlavePath() + ":"}, standardError.Get());
    const auto outcome = program.Wait(std::chrono::seconds(30));
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::this_thread::sleep_for(milliseconds(100));
    screen.Stop();
    ASSERT_EQ(outcome.status, 0);

    const std::string shown = screen.Text();
    const std::size_t redraws = CountOf(shown, "\x1b[J");
    EXPECT_GE(redraws, 3u) << shown;
    EXPECT_LE(static_cast<double>(redraws), seconds * 10 + 2) << redraws << " in " << seconds;
    EXPECT_NE(shown.find(device_.SlavePath() + ":  "), std::string::npos) << shown;
    EXPECT_NE(shown.find("% "), std::string::npos) << shown;
    EXPECT_NE(shown.find("iB/s  "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" left"), std::string::npos) << shown;
    EXPECT_NE(shown.find(device_.SlavePath() + ":  done, "), std::string::npos) << shown;
}

TEST_F(LiveDisplay, NotOnATerminalOnlyTheFinalLineIsWritten) {
    TerminalReader deviceSide(device_.Master(), 65536, milliseconds(0));
    const auto outcome = testing_support::RunSend({source_, device_.SlavePath() + ":"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err.find('\x1b'), std::string::npos);
    EXPECT_EQ(CountOf(outcome.err, "\n"), 1u) << outcome.err;
    EXPECT_EQ(outcome.err.rfind(device_.SlavePath() + ":  done, ", 0), 0u) << outcome.err;
}

}  // namespace
