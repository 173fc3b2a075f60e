#pragma once

namespace sender {

// --list: prints the machine's serial and parallel ports, one a line, or as JSON; returns
// the exit status.
int ListPorts(bool json);

}  // namespace sender
