// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/ui/icon.h"

// The system headers of some platforms define these names as macros; they are taken back
// here so that the functions below mean the same in every file that includes this one after
// such a header.
#undef LoadString
#undef LoadIcon

namespace platform {

// The program's resources, by id, as resources/ holds them: the string table and the icon
// groups. (Dialog templates are read by Dialog itself.)

// The string with id in UTF-8, or an empty text when the table has none.
std::string LoadString(int id);

// Every image of icon group id in one icon, or a null icon when the group does not exist.
Icon LoadIcon(int id);

}  // namespace platform
