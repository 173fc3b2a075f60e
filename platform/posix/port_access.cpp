// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/port_access.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string GroupName(gid_t gid) {
    // A group without an entry in the group database is given by its number.
    if (const group* entry = ::getgrgid(gid)) return entry->gr_name;
    return std::to_string(gid);
}

}  // namespace

PortAccessCheck CheckPortAccess(const std::string& nodePath) {
    struct stat status {};
    // Every stat failure ends here, a directory that may not be searched included.
    if (::stat(nodePath.c_str(), &status) != 0) return {PortAccess::NoNode, {}};
    // AT_EACCESS checks the effective ids, as open() does; the default would check the real ones.
    if (::faccessat(AT_FDCWD, nodePath.c_str(), R_OK | W_OK, AT_EACCESS) == 0)
        return {PortAccess::Allowed, {}};
    // The owner's bits decide for the owner, whatever the group may do.
    const bool groupMayOpen = (status.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    // For another user's node, mode 0660 leads to NeedsGroup, but 0640 to Denied, since the group
    // could not write.
    if (status.st_uid == ::geteuid() || !groupMayOpen) return {PortAccess::Denied, {}};
    return {PortAccess::NeedsGroup, GroupName(status.st_gid)};
}

}  // namespace platform
