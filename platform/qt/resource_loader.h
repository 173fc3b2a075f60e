// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/qt/dialog_template.h"
#include "platform/ui/resources.h"

namespace platform {

// The program's resources, embedded with the Qt resource system: dialog templates as
// :/dialog/<id>.json, the string table as :/string/table.json and every image of icon group
// <id> as :/icon/<id>/<size>.png. LoadString and LoadIcon read the last two.

// Raises a TemplateError when the template is missing or malformed.
DialogTemplate LoadDialogTemplate(int id);

}  // namespace platform
