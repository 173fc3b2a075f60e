// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/fifo_writer_hold.h"

#include <map>
#include <mutex>

namespace platform {

namespace {

std::mutex heldMutex;
// Use the returned map only while heldMutex is locked.
std::map<std::string, UniqueFd>& Held() {
    static std::map<std::string, UniqueFd> held;
    return held;
}

}  // namespace

void HoldFifoWriter(const std::string& path, UniqueFd writer) {
    const std::lock_guard<std::mutex> lock(heldMutex);
    // One descriptor is kept for each path: a second hold for the same path replaces the first.
    Held()[path] = std::move(writer);
}

void ReleaseFifoWriter(const std::string& path) {
    const std::lock_guard<std::mutex> lock(heldMutex);
    Held().erase(path);
}

}  // namespace platform
