// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/device_holders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

// A device is the same whatever node names it; a file is the same inode.
bool SameTarget(const struct stat& a, const struct stat& b) {
    const bool device = S_ISCHR(a.st_mode) || S_ISBLK(a.st_mode);
    if (device) return (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT) && a.st_rdev == b.st_rdev;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::optional<pid_t> PidOf(const fs::directory_entry& entry) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return static_cast<pid_t>(std::strtol(name.c_str(), nullptr, 10));
}

std::string ProgramOf(const fs::path& process) {
    std::ifstream comm(process / "comm");
    std::string program;
    std::getline(comm, program);
    return program;
}

// Whether one of the process's descriptors leads to target; nullopt when they cannot be
// looked into.
std::optional<bool> Holds(const fs::path& process, const struct stat& target) {
    std::error_code error;
    fs::directory_iterator descriptors(process / "fd", error);
    if (error == std::errc::permission_denied) return std::nullopt;
    if (error) return false;  // the process has just ended
    for (const auto& descriptor : descriptors) {
        struct stat opened {};
        if (::stat(descriptor.path().c_str(), &opened) == 0 && SameTarget(target, opened))
            return true;
    }
    return false;
}

template <typename Visit>
void ForEachProcess(Visit visit) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        if (const auto pid = PidOf(entry)) visit(*pid, entry.path());
    }
}

}  // namespace

DeviceHolders FindHolders(const std::string& path) {
    DeviceHolders holders;
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0) return holders;
    ForEachProcess([&](pid_t pid, const fs::path& process) {
        // This program is the one that was refused, whatever else of it holds the device.
        if (pid == ::getpid()) return;
        const std::optional<bool> holds = Holds(process, target);
        if (!holds)
            holders.hidden = true;
        else if (*holds)
            holders.seen.push_back({pid, ProgramOf(process)});
    });
    return holders;
}

std::vector<pid_t> ProcessesNamed(const std::string& program) {
    std::vector<pid_t> pids;
    ForEachProcess([&](pid_t pid, const fs::path& process) {
        if (ProgramOf(process) == program) pids.push_back(pid);
    });
    return pids;
}

}  // namespace platform
