// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform {

// Where a program's defaults files live, the machine's and the user's, as UTF-8 paths; empty
// where the system does not say. POSIX: /etc (or $BRINDLECAST_SYSTEM_CONFIG_DIR, which
// tests point elsewhere) and $XDG_CONFIG_HOME, else $HOME/.config. Windows: %ProgramData% and
// %APPDATA%.
struct DefaultsFolders {
    std::string system;
    std::string user;
};
DefaultsFolders StandardDefaultsFolders();

}  // namespace platform
