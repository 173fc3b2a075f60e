// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/posix/unique_fd.h"

namespace platform {

// The writing end of a FIFO, opened while waiting to learn that a program reads it, is kept
// until the target is opened for real: closing it in between would end the reader's input
// (cat would exit) before the first byte. Safe from any thread.
void HoldFifoWriter(const std::string& path, UniqueFd writer);
// Closes what is held for path, if anything; the target's own descriptor is open by then.
void ReleaseFifoWriter(const std::string& path);

}  // namespace platform
