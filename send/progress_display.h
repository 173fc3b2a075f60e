// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "send/command_line.h"
#include "send/output_channel.h"
#include "send/target.h"
#include "send/target_progress.h"
#include "send/target_result.h"

namespace sender {

// What the user sees of the transfers. Live, each running target has a line of its own,
// redrawn in place at most ten times a second, and each target that ends leaves its final
// line above them. Otherwise only the final lines are written, each as its target ends.
// Quiet, only the final lines of failed targets are.
class ProgressDisplay {
  public:
    ProgressDisplay(OutputChannel& channel, bool live, Verbosity verbosity,
                    const std::vector<Target>& targets, const std::deque<TargetProgress>& progress,
                    std::uint64_t streamBytes);
    ~ProgressDisplay();
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;

    // Safe from any thread.
    void Ended(std::size_t index, const TargetResult& result);
    // Shows what is left to show and stops redrawing; the destructor does it too.
    void Finish();

  private:
    void RedrawUntilFinished();
    // Replaces the live lines drawn last by the final lines waiting and the current live
    // lines. The caller holds mutex_.
    void Redraw();
    std::string NameOf(std::size_t index) const;

    OutputChannel& channel_;
    const bool live_;
    const Verbosity verbosity_;
    const std::vector<Target>& targets_;
    const std::deque<TargetProgress>& progress_;
    const std::uint64_t streamBytes_;
    // The terminal's width when the live lines were drawn; read again before each redraw,
    // so that a resized window gets lines that fit it.
    std::size_t width_;

    std::mutex mutex_;
    std::condition_variable finishing_;
    bool finished_ = false;
    std::vector<std::string> waiting_;  // final lines not shown yet
    // The length of each live line drawn last: a terminal that was made narrower since
    // wraps the longer ones onto more rows.
    std::vector<std::size_t> liveLinesDrawn_;
    std::thread redrawer_;
};

}  // namespace sender
