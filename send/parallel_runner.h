// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

#include "send/send_job.h"
#include "send/target.h"
#include "send/target_progress.h"
#include "send/target_result.h"

namespace sender {

// Called on the sending thread as soon as the target at index has ended.
using TargetEnded = std::function<void(std::size_t index, const TargetResult& result)>;

// Sends the job to every target, each on a thread of its own, at most jobs at once (0 for
// all), in the order given; when only one runs at a time, on the calling thread. A target failing
// never stops or slows the others. progress has one entry per target. Returns the results in the
// targets' order once every thread ended.
std::vector<TargetResult> SendToAll(const SendJob& job, const std::vector<Target>& targets,
                                    std::deque<TargetProgress>& progress, unsigned jobs,
                                    const TargetEnded& ended);

}  // namespace sender
