// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace sender {

// What the program's exit status tells a script. The numbers are documented in the manual
// page and --help and must not change.
enum class ExitStatus : int {
    Success = 0,           // every target got the whole stream and was closed
    TargetFailed = 1,      // a target could not be opened, sent to or closed
    Usage = 2,             // the command line was wrong
    Refused = 3,           // the check refused the file; nothing was sent
    SourceUnreadable = 4,  // the source could not be opened or read; nothing was sent
    Interrupted = 130,     // a signal stopped the run: its code is 128 + the signal's number
};

// The status of two outcomes together: an interruption outweighs a failure, a failure
// outweighs success.
ExitStatus Combine(ExitStatus first, ExitStatus second);

// The number a script sees: an interruption's is 128 + the signal's number, as a shell
// reports a program the signal ended (130 for SIGINT, 129 for SIGHUP, 143 for SIGTERM).
int Code(ExitStatus status);

}  // namespace sender
