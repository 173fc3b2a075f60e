// SPDX-License-Identifier: GPL-3.0-or-later
// The live line on a terminal: standard error is a pseudo-terminal of the test's, the target
// a serial line read at a steady pace. The line shows percent, bytes of the total,
// throughput and time left, is redrawn no more than ten times a second, and the target ends
// with its final line. Not on a terminal only the final line is written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <regex>
#include <sstream>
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

// Reads a terminal's far side into text until stopped, at most chunk bytes every pause;
// held, it reads nothing until released.
class TerminalReader {
  public:
    TerminalReader(int master, std::size_t chunk, milliseconds pause, bool held = false)
        : held_(held), thread_([this, master, chunk, pause] { Read(master, chunk, pause); }) {}
    void Release() { held_ = false; }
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
            if (held_ && !stop_) {
                std::this_thread::sleep_for(milliseconds(2));
                continue;
            }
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
    std::atomic<bool> held_;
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
    // The final line is the last the program wrote: once the reader has it, it has them all.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (screen.Text().find("  done, ") == std::string::npos && Clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(2));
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

// One redraw as the terminal got it: how many rows it moved up over the last one, and the
// live lines it drew.
struct Redraw {
    std::size_t up = 0;
    std::vector<std::string> lines;
};

std::vector<Redraw> RedrawsIn(const std::string& shown) {
    std::vector<Redraw> redraws;
    const std::regex one("(?:\r\x1b\\[([0-9]+)A)?\x1b\\[J((?:[^\x1b\r]|\r(?!\x1b))*)");
    for (auto it = std::sregex_iterator(shown.begin(), shown.end(), one);
         it != std::sregex_iterator(); ++it) {
        Redraw redraw;
        if ((*it)[1].matched) redraw.up = std::stoul((*it)[1].str());
        std::istringstream lines((*it)[2].str());
        // The terminal's own output processing makes each line end CR LF.
        for (std::string line; std::getline(lines, line);)
            redraw.lines.push_back(line.substr(0, line.find('\r')));
        redraws.push_back(redraw);
    }
    return redraws;
}

std::size_t Longest(const Redraw& redraw) {
    std::size_t longest = 0;
    for (const std::string& line : redraw.lines) longest = std::max(longest, line.size());
    return longest;
}

void SetColumns(int terminal, unsigned short columns) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    ASSERT_EQ(::ioctl(terminal, TIOCSWINSZ, &size), 0);
}

// A window made narrower rewraps the lines drawn last onto more rows: the redraw moves up
// over all of them, and draws lines that fit the new width.
TEST_F(LiveDisplay, AfterTheWindowIsMadeNarrowerTheLinesAreRedrawnInPlaceToTheNewWidth) {
    constexpr unsigned short kNarrow = 24;
    testing_support::PseudoTerminal terminal;
    SetColumns(terminal.Master(), 200);
    TerminalReader screen(terminal.Master(), 65536, milliseconds(0));
    TerminalReader deviceSide(device_.Master(), 65536, milliseconds(0), /*held=*/true);
    const platform::UniqueFd standardError(
        ::open(terminal.SlavePath().c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    testing_support::SendProcess program({source_, device_.SlavePath() + ":"}, standardError.Get());
    const auto until = [&](auto condition) {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (!condition(RedrawsIn(screen.Text())) && Clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(5));
    };
    until([](const std::vector<Redraw>& redraws) {
        return !redraws.empty() && Longest(redraws.back()) > 2 * kNarrow;
    });
    SetColumns(terminal.Master(), kNarrow);
    until([](const std::vector<Redraw>& redraws) {
        return redraws.size() > 1 && !redraws.back().lines.empty() &&
               Longest(redraws.back()) < kNarrow;
    });
    deviceSide.Release();
    ASSERT_EQ(program.Wait(std::chrono::seconds(30)).status, 0);
    screen.Stop();

    const std::vector<Redraw> redraws = RedrawsIn(screen.Text());
    std::size_t first = 1;
    while (first < redraws.size() &&
           (redraws[first].lines.empty() || Longest(redraws[first]) >= kNarrow))
        ++first;
    ASSERT_LT(first, redraws.size()) << "no redraw fitted the narrow window";
    std::size_t rows = 0;
    for (const std::string& line : redraws[first - 1].lines)
        rows += (line.size() + kNarrow - 1) / kNarrow;
    EXPECT_GT(rows, redraws[first - 1].lines.size());
    EXPECT_EQ(redraws[first].up, rows);
    for (std::size_t i = first; i < redraws.size(); ++i)
        for (const std::string& line : redraws[i].lines)
            if (line.find("  done, ") == std::string::npos) {
                EXPECT_LT(line.size(), kNarrow) << line;
            }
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
