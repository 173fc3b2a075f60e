// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "send/command_line.h"
#include "send/target.h"

namespace sender {

// Why the targets cannot be sent to as the options give them, judged before a byte goes to
// any of them, so that a usage error sends nothing: a target given twice, under any of its
// names, and line settings or answers asked of a local target that is there and is no
// terminal. A target that is not there (yet) is left for its own transfer to report.
std::optional<std::string> TargetsProblem(const std::vector<Target>& targets,
                                          const Options& options);

}  // namespace sender
