// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// Catches, for its lifetime, the requests to stop that a user or the system makes of a
// console program, and puts the previous handling back after: SIGHUP, SIGINT, SIGQUIT and
// SIGTERM on POSIX systems; Ctrl-C, Ctrl-Break and the closing of the console window on
// Windows. A request only sets a flag, which the program looks at wherever it waits or
// finishes a line.
class InterruptionWatch {
  public:
    InterruptionWatch();
    ~InterruptionWatch();
    InterruptionWatch(const InterruptionWatch&) = delete;
    InterruptionWatch& operator=(const InterruptionWatch&) = delete;

    // Whether a request has arrived since the watch began.
    static bool Requested();
    // The first request in the system's own words, for "Interrupted by ...": "SIGHUP",
    // "SIGINT", "SIGQUIT" and "SIGTERM" on POSIX systems; "Ctrl-C", "Ctrl-Break", "the console
    // closing", "the user logging off" and "the system shutting down" on Windows. Empty when none
    // arrived.
    static const char* RequestName();
    // The first request's signal number (Windows: the C runtime's number of the signal its
    // name says); 0 when none arrived.
    static int RequestSignal();
};

}  // namespace platform
