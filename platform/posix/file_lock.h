// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform {

// Takes an flock() lock (LOCK_SH or LOCK_EX) without waiting. A lock someone else holds
// raises a FileError of cause sharing violation; where the file system cannot lock at
// all, the file is used unlocked.
void LockWithoutWaiting(int fd, int operation, const std::string& path);

// Makes reads and writes on fd block again after an open with O_NONBLOCK.
void ClearNonBlocking(int fd, const std::string& path);

}  // namespace platform
