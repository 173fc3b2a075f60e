// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <string>

#include "lab/child_process.h"
#include "platform/posix/unique_fd.h"

namespace lab {

// Delay and jitter on one device's link, for a kernel without netem: a vde_switch on tap
// A and a wirefilter between that switch and tap B, both running in the hub's namespace.
// The lab puts the device's link on a bridge with A and puts B on the hub's bridge, so
// every frame between the two passes the wirefilter and is held there, both ways.
class DelayLink {
  public:
    DelayLink(int hubNamespace, const std::string& tapA, const std::string& tapB,
              const std::string& directory, std::chrono::milliseconds delay,
              std::chrono::milliseconds jitter);
    ~DelayLink();
    DelayLink(const DelayLink&) = delete;
    DelayLink& operator=(const DelayLink&) = delete;

  private:
    // Both programs read commands from their standard input and end when it closes, so
    // each gets a pipe whose other end only this object holds.
    static ChildProcess Start(Launch launch, platform::UniqueFd& console);

    platform::UniqueFd switchConsole_;
    platform::UniqueFd filterConsole_;
    ChildProcess switch_;
    ChildProcess filter_;
};

}  // namespace lab
