// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/defaults_folders.h"

#include <cstdlib>

namespace platform {

namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

DefaultsFolders StandardDefaultsFolders() {
    DefaultsFolders folders;
    folders.system = Variable("BRINDLECAST_SYSTEM_CONFIG_DIR");
    if (folders.system.empty()) folders.system = "/etc";
    folders.user = Variable("XDG_CONFIG_HOME");
    if (folders.user.empty() && !Variable("HOME").empty())
        folders.user = Variable("HOME") + "/.config";
    return folders;
}

}  // namespace platform
