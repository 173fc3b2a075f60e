// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/device_advice.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/posix/device_holders.h"

namespace platform {

namespace {

// Works out what a user can do about a device that would not open. For denied access it compares
// the node's group with the group database and with the groups of this process, falling back on
// the path's name where the node tells too little. For a device in use it names the holders and,
// on serial ports, running services known to take them. The pieces begin with a line break, so
// they can be appended to one another.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The group a kind of port usually belongs to, for a device that cannot be looked at.
std::string UsualGroupAdvice(const std::string& path) {
    if (StartsWith(path, "/dev/tty"))
        return "\nTo use a serial port, your user must be a member of the dialout group.";
    if (StartsWith(path, "/dev/lp") || StartsWith(path, "/dev/parport"))
        return "\nTo use a parallel port, your user must be a member of the lp group.";
    return {};
}

bool InThisLogin(gid_t group) {
    // getgroups() need not include the effective group, so that one is checked on its own.
    if (::getegid() == group) return true;
    // A size of 0 only asks for the number of groups.
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = ::getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.end();
}

// Whether the group database lists user in group, the user's own group included.
bool ListedIn(const passwd& user, gid_t group) {
    int count = 64;
    std::vector<gid_t> groups;
    for (int attempt = 0; attempt < 4; ++attempt) {
        groups.resize(static_cast<size_t>(count));
        // When the array is too small the call fails and, with glibc, sets count to the number
        // needed: a user in 100 groups fails with 64 entries and succeeds with 100 on the next
        // pass. The attempts are limited in case the list keeps growing.
        if (::getgrouplist(user.pw_name, user.pw_gid, groups.data(), &count) >= 0) {
            groups.resize(static_cast<size_t>(count));
            return std::find(groups.begin(), groups.end(), group) != groups.end();
        }
    }
    return false;
}

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    // A path that cannot be resolved is used as given, so its name can still be judged.
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

bool IsSerialPort(const std::string& path) {
    // Links are resolved first, so that a by-id name leading to /dev/ttyUSB0 counts as a serial
    // port.
    const std::string device = RealPath(path);
    return StartsWith(device, "/dev/tty") || StartsWith(device, "/dev/pts/");
}

std::string HolderText(const std::string& path) {
    const DeviceHolders holders = FindHolders(path);
    std::string text;
    for (const DeviceHolder& holder : holders.seen)
        text +=
            "\nIt is held by process " + std::to_string(holder.pid) + " (" + holder.program + ").";
    // Another user is suggested only when no holder was seen; a holder already named is answer
    // enough.
    if (holders.seen.empty() && holders.hidden)
        text += "\nThe program holding it may run as another user; \"sudo fuser -v " + path +
                "\" names it.";
    return text;
}

// Services that open every new serial port they see, and what keeps them away from one.
std::string GrabberText() {
    std::string text;
    if (!ProcessesNamed("ModemManager").empty())
        text +=
            "\nModemManager is running: it probes new serial ports and may hold this one. Set "
            "the udev property ID_MM_DEVICE_IGNORE=1 for the device, or stop the service "
            "(sudo systemctl stop ModemManager).";
    if (!ProcessesNamed("brltty").empty())
        text +=
            "\nThe braille display daemon brltty is running: it takes USB serial adapters it "
            "mistakes for braille displays. Stop it (sudo systemctl stop brltty) or remove the "
            "brltty package if no braille display is used.";
    return text;
}

}  // namespace

std::string GroupAdvice(const GroupStanding& standing) {
    const std::string belongs = "\nIt belongs to the " + standing.group + " group";
    // Tested before membership, since a process can have a group that the database does not list
    // for its user. Joining the group would change nothing here, so no steps are given.
    if (standing.inThisLogin) return belongs + ", which this login has.";
    // A process gets its groups at login, so a later entry in the database reaches only new
    // logins.
    if (standing.member)
        return belongs + ". " + standing.user +
               " was added to that group, but this login does not have it yet: log out and in "
               "again.";
    // The -a in the command matters: -G alone would replace the user's other supplementary groups.
    return belongs + ", which " + standing.user + " is not in. Add " + standing.user +
           " to it with \"sudo usermod -aG " + standing.group + " " + standing.user +
           "\", then log out and in again.";
}

std::string AccessAdvice(const std::string& path) {
    struct stat status {};
    // stat() follows links, so a by-id name is judged by the device it leads to.
    if (::stat(path.c_str(), &status) != 0) return UsualGroupAdvice(path);
    // Group advice is meant for device nodes; a regular file, directory or pipe gets none.
    if (!S_ISCHR(status.st_mode) && !S_ISBLK(status.st_mode)) return {};
    const group* owner = ::getgrgid(status.st_gid);
    // The effective user is asked for, as access is checked against the effective IDs, not the
    // real ones.
    const passwd* user = ::getpwuid(::geteuid());
    // A group that may not write, or the superuser's own, is no group to join.
    if ((status.st_mode & S_IWGRP) == 0 || status.st_gid == 0 || owner == nullptr ||
        user == nullptr)
        return UsualGroupAdvice(path);
    GroupStanding standing;
    // The names are copied because the library may overwrite its passwd and group records on a
    // later lookup.
    standing.user = user->pw_name;
    standing.group = owner->gr_name;
    standing.member = ListedIn(*user, status.st_gid);
    standing.inThisLogin = InThisLogin(status.st_gid);
    return GroupAdvice(standing);
}

std::string InUseAdvice(const std::string& path) {
    std::string text = HolderText(path);
    // The path decides whether the services are looked for, even when a holder has been named.
    if (IsSerialPort(path)) text += GrabberText();
    return text;
}

}  // namespace platform
