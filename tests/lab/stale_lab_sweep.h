// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace lab {

// Every name the lab gives a namespace or a directory starts with this, then the id of
// the process that made it: "brindlecast-lab-PID-...".
inline constexpr char kLabPrefix[] = "brindlecast-lab-";

// Removes what labs of processes that no longer exist left behind: their namespaces, with
// whatever still runs in them, their hosts files and their working directories. What a
// live process's lab holds is left alone, so labs may run side by side.
void SweepStaleLabs();

}  // namespace lab
