// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/station_display.h"

#include <chrono>
#include <cstdio>

#include "send/transfer_log.h"

namespace sender {

namespace {

// Writes a station's events as lines, with a running tally kept below them on a terminal. Waiting,
// Board and Gone hold the mutex while Show clears the old tally, writes the new text and draws the
// tally again. Finish takes the tally away, but a later event would draw it anew.
constexpr char kClearLine[] = "\r\x1b[K";

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

std::string BoardLine(const std::string& time, const StationDevice& device,
                      const TargetResult& result) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f s", result.seconds);
    std::string line = time + "  " + device.path + "  " +
                       (device.serialNumber.empty() ? "-" : device.serialNumber) + "  " +
                       (result.Succeeded() ? "done" : "failed") + "  " +
                       std::to_string(result.bytes) + " bytes  " + seconds;
    // Only the first line of the error is added, so that a board always takes one line.
    if (!result.Succeeded()) line += "  " + FirstLine(result.error);
    return line;
}

void StationDisplay::Waiting(const std::string& patterns) {
    if (verbosity_ <= Verbosity::Quiet) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    Show("brindlecast-send: station: waiting for " + patterns + " (Ctrl-C ends)\n");
}

void StationDisplay::Board(const StationDevice& device, const TargetResult& result) {
    const std::lock_guard<std::mutex> lock(mutex_);
    (result.Succeeded() ? done_ : failed_) += 1;
    // The board is counted before this return, so the tally stays right even for successes that
    // are not shown.
    if (verbosity_ <= Verbosity::Quiet && result.Succeeded()) return;
    Show(BoardLine(UtcTimestamp(std::chrono::system_clock::now()), device, result) + "\n");
}

void StationDisplay::Gone(const StationDevice& device) {
    if (verbosity_ <= Verbosity::Quiet) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    Show("brindlecast-send: " + device.path +
         " went away; plugged in again, it is flashed again\n");
}

void StationDisplay::Show(const std::string& text) {
    // The text ends in a newline, so the tally drawn after it stands on a line of its own, ready
    // to be cleared next time.
    std::string out = tallyShown_ ? kClearLine + text : text;
    if (live_) {
        out += "boards: " + std::to_string(done_) + " done, " + std::to_string(failed_) + " failed";
        tallyShown_ = true;
    }
    channel_.Write(out);
}

void StationDisplay::Finish() {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The destructor calls Finish too; after an earlier call it writes nothing.
    if (!tallyShown_) return;
    channel_.Write(kClearLine);
    tallyShown_ = false;
}

}  // namespace sender
