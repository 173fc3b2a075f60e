// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pthread.h>
#include <signal.h>

namespace platform {

// The signals that ask a program of ours to stop: a terminal closing or a session ending
// sends SIGHUP, a supervisor SIGTERM, the keyboard SIGINT or SIGQUIT. Each is a request to
// put the lines back and end, never a reason to leave a line as it is.
inline constexpr int kStopSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// Holds the stop signals back on this thread for its lifetime, so that a series of steps
// that must all be done (putting a line's settings back) is never cut in two by one; a
// signal that came meanwhile is delivered when the object goes.
class StopSignalsHeld {
  public:
    StopSignalsHeld() {
        sigset_t stops;
        sigemptyset(&stops);
        for (const int signal : kStopSignals) sigaddset(&stops, signal);
        ::pthread_sigmask(SIG_BLOCK, &stops, &saved_);
    }
    ~StopSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

  private:
    sigset_t saved_;
};

}  // namespace platform
