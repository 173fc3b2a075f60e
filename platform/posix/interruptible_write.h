// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace platform {

// write(2) for a device whose driver may sleep in write() although the descriptor is
// non-blocking: a timer of the calling thread interrupts a write that waits longer than a
// short slice, and the write then reports EAGAIN, so that the caller's stall bound and
// blocking hook hold as they do for a driver that honours O_NONBLOCK. A write that has
// moved bytes when the timer fires returns their count.
ssize_t WriteInterruptibly(int fd, const void* data, size_t count);

}  // namespace platform
