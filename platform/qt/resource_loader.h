#pragma once

#include <QIcon>
#include <QString>

#include "platform/qt/dialog_template.h"

namespace platform {

// The program's resources, embedded with the Qt resource system: dialog templates as
// :/dialog/<id>.json, the string table as :/string/table.json and every image of icon group
// <id> as :/icon/<id>/<size>.png.

// The string with id, or an empty text when the table has none.
QString LoadString(int id);

// Every image of icon group id in one icon, or a null icon when the group does not exist.
QIcon LoadIcon(int id);

// Raises a TemplateError when the template is missing or malformed.
DialogTemplate LoadDialogTemplate(int id);

}  // namespace platform
