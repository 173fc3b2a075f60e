// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/stale_lab_sweep.h"

#include <signal.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "lab/network_namespace.h"

namespace lab {

namespace {

namespace fs = std::filesystem;

// The owner's process id in a lab name, or 0 for a name that is not the lab's.
pid_t OwnerOf(const std::string& name) {
    const std::size_t prefix = std::strlen(kLabPrefix);
    if (name.compare(0, prefix, kLabPrefix) != 0) return 0;
    const std::size_t end = name.find('-', prefix);
    // For "brindlecast-lab-412-a" the prefix is 16 long and the next dash sits at 19, giving
    // "412"; with no further dash, npos takes the rest of the name.
    const std::string digits = name.substr(prefix, end == std::string::npos ? end : end - prefix);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    return static_cast<pid_t>(std::stol(digits));
}

// Signal 0 delivers nothing and only asks whether the process exists. Only ESRCH counts as gone:
// EPERM means a live process of another user. The owner must be above 0 because kill(0, ...)
// addresses the caller's own process group.
bool Stale(const std::string& name) {
    const pid_t owner = OwnerOf(name);
    return owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH;
}

std::vector<std::string> StaleEntries(const fs::path& directory) {
    // Names are collected first, so the sweep deletes nothing from a directory it is still
    // iterating. A directory that cannot be opened yields an empty list.
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename().string();
        if (Stale(name)) names.push_back(name);
    }
    return names;
}

}  // namespace

void SweepStaleLabs() {
    const std::vector<std::string> namespaces = StaleEntries("/run/netns");
    // Processes go first: a network namespace outlives its name while a process is still in it.
    for (const std::string& name : namespaces) {
        try {
            KillProcessesIn(OpenNamedNamespace(name).Get());
        } catch (const std::exception&) {
            // Already gone, or no longer a namespace: the removal below covers both.
        }
    }
    RemoveNamespaces(namespaces);
    for (const std::string& name : StaleEntries("/etc/netns")) {
        std::error_code ignored;
        fs::remove_all(fs::path("/etc/netns") / name, ignored);
    }
    const fs::path temporary = fs::temp_directory_path();
    for (const std::string& name : StaleEntries(temporary)) {
        std::error_code ignored;
        fs::remove_all(temporary / name, ignored);
    }
}

}  // namespace lab
