// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/posix/unique_fd.h"

namespace lab {

// A named network namespace (one of /run/netns, as `ip netns` keeps them) and a descriptor
// of it. Made and removed in batches by the lab, which holds many.
struct NetworkNamespace {
    std::string name;
    platform::UniqueFd fd;
};

// Makes the namespaces with one call of ip. Raises a LabError that says what is needed
// when they cannot be made.
std::vector<NetworkNamespace> MakeNamespaces(const std::vector<std::string>& names);

// Removes the names; a namespace ends once no process and no descriptor holds it. Never
// raises: it runs on the way out.
void RemoveNamespaces(const std::vector<std::string>& names);

platform::UniqueFd OpenNamedNamespace(const std::string& name);

// Runs body on a thread of its own that has entered the namespace, and passes on what it
// raises. A body still running after bound ends the process with a message: a hung lab
// must not hang the test run, and the lab's reaper clears up after it.
void RunInNamespace(int ns, const std::function<void()>& body, std::chrono::milliseconds bound,
                    const std::string& what);

// Kills every other process whose network namespace is ns.
void KillProcessesIn(int ns);

// Writes a /proc/sys/net setting of the namespace, for example "ipv6/conf/all/disable_ipv6".
void WriteNetSetting(int ns, const std::string& key, const std::string& value);

// Runs `ip -batch -` inside the named namespace (or outside, for an empty name).
void RunIpBatch(const std::string& ns, const std::string& commands);

}  // namespace lab
