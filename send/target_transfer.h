// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "send/send_job.h"
#include "send/target.h"
#include "send/target_progress.h"
#include "send/target_result.h"

namespace sender {

// Opens target, sends it the whole framed stream of the job's source and closes it, on the
// calling thread, counting into progress as it goes. Every failure, and an interruption,
// ends in the result with everything the transfer opened released; the source itself is
// never written to.
TargetResult SendToTarget(const SendJob& job, const Target& target, TargetProgress& progress);

}  // namespace sender
