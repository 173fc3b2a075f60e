// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/interruption_event.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<int> registered{-1};

}  // namespace

// Relaxed order is enough for a lone number: no other data is published through it.
int InterruptionEvent() { return registered.load(std::memory_order_relaxed); }

void SetInterruptionEvent(int fd) { registered = fd; }

}  // namespace platform
