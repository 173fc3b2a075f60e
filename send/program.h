// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace sender {

// The whole of brindlecast-send: parses the command line, opens, reads and checks the
// source, then sends it to every target, and returns the exit status. Catches SIGINT and
// SIGTERM while it runs.
int RunProgram(int argc, const char* const* argv);

}  // namespace sender
