// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/port_info.h"
#include "platform/ui/port_completer.h"

namespace testing_support {

// Offers the test's own ports to every port completer while it lives, and puts the machine's
// back after; a port added meanwhile is offered from the completers' next refresh on.
class InjectedPorts {
  public:
    explicit InjectedPorts(std::vector<platform::PortInfo> ports)
        : ports_(std::make_shared<std::vector<platform::PortInfo>>(std::move(ports))),
          previous_(platform::SetPortListSource([ports = ports_] { return *ports; })) {}
    ~InjectedPorts() { platform::SetPortListSource(std::move(previous_)); }
    InjectedPorts(const InjectedPorts&) = delete;
    InjectedPorts& operator=(const InjectedPorts&) = delete;

    void Add(platform::PortInfo port) { ports_->push_back(std::move(port)); }

  private:
    std::shared_ptr<std::vector<platform::PortInfo>> ports_;
    platform::PortListSource previous_;
};

}  // namespace testing_support
