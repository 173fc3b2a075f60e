// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// How many processors this process may run on: those of its affinity mask, which taskset,
// cgroups' cpusets and a job object's or start /affinity's mask narrow, not the machine's.
// At least 1.
unsigned UsableProcessors();

}  // namespace platform
