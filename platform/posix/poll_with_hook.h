// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

namespace platform {

// Waits until fd shows one of events (POLLERR and POLLHUP always count) or timeout passes,
// calling the blocking hook at least every hookInterval when callHook is set, counted
// across waits, so that many short waits keep the window alive as one long one would. Returns the
// events seen, or 0 when the time passed. A failing poll() returns POLLERR, so that the
// caller's next call on fd reports what went wrong.
short PollWithHook(int fd, short events, std::chrono::milliseconds timeout, bool callHook,
                   std::chrono::milliseconds hookInterval);

}  // namespace platform
