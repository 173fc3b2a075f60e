// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/progress_display.h"

#include <algorithm>
#include <chrono>

#include "platform/terminal.h"
#include "send/progress_text.h"

namespace sender {

namespace {

// Shows the transfers on one channel, either as lines redrawn in place by a thread of its own or
// as plain final lines. Sending threads call Ended, which writes the line at once or, when live,
// queues it for the next Redraw to put above the running targets. One mutex guards the queue, the
// finished flag and the lengths last drawn. Finish stops and joins the thread before it draws a
// last time.
constexpr std::chrono::milliseconds kRedrawInterval{100};
constexpr std::size_t kDefaultWidth = 80;

// A line fills the row but its last column, where some terminals wrap at once.
std::size_t Room(std::size_t width) { return width > 1 ? width - 1 : 1; }

// A line that wraps would break moving back over the live lines: cut it to the terminal's
// width, never inside a UTF-8 sequence.
std::string Fitted(std::string line, std::size_t width) {
    const std::size_t room = Room(width);
    if (line.size() <= room) return line;
    // Steps back while the first byte to be dropped continues a character. With room for 5 bytes
    // and a two-byte character at 4 and 5, the cut moves to 4 and the character goes whole.
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    line.resize(cut);
    return line;
}

// The rows lines of these lengths take on a terminal of width columns that rewraps them.
std::size_t RowsTaken(const std::vector<std::size_t>& lengths, std::size_t width) {
    // At least 1, to keep the division defined. Lengths 79 and 0 on 40 columns take 2 + 1 = 3
    // rows, as an empty line still has a row.
    const std::size_t columns = std::max<std::size_t>(width, 1);
    std::size_t rows = 0;
    for (const std::size_t length : lengths)
        rows += length == 0 ? 1 : (length + columns - 1) / columns;
    return rows;
}

}  // namespace

ProgressDisplay::ProgressDisplay(OutputChannel& channel, bool live, Verbosity verbosity,
                                 const std::vector<Target>& targets,
                                 const std::deque<TargetProgress>& progress,
                                 std::uint64_t streamBytes)
    : channel_(channel),
      live_(live && verbosity >= Verbosity::Normal),
      verbosity_(verbosity),
      targets_(targets),
      progress_(progress),
      streamBytes_(streamBytes),
      width_(platform::TerminalColumns(channel.Stream(), kDefaultWidth)) {
    // Started last, when all that the thread reads has been initialised.
    if (live_) redrawer_ = std::thread([this] { RedrawUntilFinished(); });
}

ProgressDisplay::~ProgressDisplay() { Finish(); }

std::string ProgressDisplay::NameOf(std::size_t index) const {
    const Target& target = targets_[index];
    if (verbosity_ < Verbosity::Verbose) return target.DisplayName();
    return target.DisplayName() + " (" + target.Resolved() + ")";
}

void ProgressDisplay::Ended(std::size_t index, const TargetResult& result) {
    // A result with readerLeft set gets no line at any verbosity.
    if ((verbosity_ <= Verbosity::Quiet && result.Succeeded()) || result.readerLeft) return;
    std::string line = FinalLine(NameOf(index), result, streamBytes_);
    if (!live_) {
        channel_.Write(line);
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_.push_back(std::move(line));
}

void ProgressDisplay::Finish() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Makes a second call do nothing, such as the destructor's after an explicit one.
        if (finished_) return;
        finished_ = true;
    }
    finishing_.notify_all();
    // Joined without the lock, which the thread needs to wake from its wait and leave.
    if (redrawer_.joinable()) redrawer_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    // Brings out the lines queued since the last redraw.
    if (live_) Redraw();
}

void ProgressDisplay::RedrawUntilFinished() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!finishing_.wait_for(lock, kRedrawInterval, [this] { return finished_; })) Redraw();
}

void ProgressDisplay::Redraw() {
    width_ = platform::TerminalColumns(channel_.Stream(), width_);
    std::string text;
    // Skipped when nothing was drawn, because terminals take a count of 0 as 1 and would move up
    // over a line that is not ours.
    if (const std::size_t rows = RowsTaken(liveLinesDrawn_, width_); rows > 0)
        text += "\r\x1b[" + std::to_string(rows) + "A";
    text += "\x1b[J";
    for (const std::string& line : waiting_) text += line;
    waiting_.clear();
    liveLinesDrawn_.clear();
    const auto now = TargetProgress::Clock::now();
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        const TargetProgress& progress = progress_[i];
        // Targets not yet started and those that ended have no live line.
        if (!progress.Running()) continue;
        const double elapsed = std::chrono::duration<double>(now - progress.Started()).count();
        const std::string line = Fitted(LiveLine(NameOf(i), progress.HandedOn(), streamBytes_,
                                                 progress.Acknowledged(), elapsed, Room(width_)),
                                        width_);
        text += line + '\n';
        liveLinesDrawn_.push_back(line.size());
    }
    // Erasing and drawing go out in one write, so the lines do not visibly vanish in between.
    channel_.Write(text);
}

}  // namespace sender
