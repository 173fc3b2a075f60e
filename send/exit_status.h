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
    Interrupted = 130,     // SIGINT or SIGTERM stopped the run
};

// The status of two outcomes together: an interruption outweighs a failure, a failure
// outweighs success.
ExitStatus Combine(ExitStatus first, ExitStatus second);

inline int Code(ExitStatus status) { return static_cast<int>(status); }

}  // namespace sender
