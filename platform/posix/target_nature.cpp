// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/target_nature.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

// The device class the kernel files a character device under ("tty", "mem", "printer"),
// or empty where sysfs does not list it.
std::string ClassOf(dev_t device) {
    const std::string node = "/sys/dev/char/" + std::to_string(major(device)) + ":" +
                             std::to_string(minor(device)) + "/subsystem";
    std::error_code failed;
    const std::filesystem::path subsystem = std::filesystem::read_symlink(node, failed);
    return failed ? std::string() : subsystem.filename().string();
}

// Pseudo-terminal slaves have their majors fixed by the kernel and are not in sysfs.
bool IsPseudoTerminalSlave(dev_t device) { return major(device) >= 136 && major(device) <= 143; }

}  // namespace

TargetNature NatureOf(const std::string& path) {
    TargetNature nature;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        nature.kind = errno == ENOENT ? TargetNature::Kind::Missing : TargetNature::Kind::Unknown;
        return nature;
    }
    const bool device = S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode);
    nature.identity =
        device ? (S_ISCHR(status.st_mode) ? "c" : "b") + std::to_string(status.st_rdev)
               : "f" + std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
    if (!S_ISCHR(status.st_mode)) {
        nature.kind = TargetNature::Kind::Other;
        return nature;
    }
    const std::string deviceClass = ClassOf(status.st_rdev);
    if (deviceClass == "tty" || IsPseudoTerminalSlave(status.st_rdev))
        nature.kind = TargetNature::Kind::Terminal;
    else if (!deviceClass.empty())
        nature.kind = TargetNature::Kind::Other;
    return nature;
}

}  // namespace platform
