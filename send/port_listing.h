// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace sender {

// --list: prints the machine's serial and parallel ports, one a line, or as JSON; returns
// the exit status.
int ListPorts(bool json);

}  // namespace sender
