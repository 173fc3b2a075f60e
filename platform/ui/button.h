// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ui/dialog_item.h"

namespace platform {

// A push button of a dialog. Pressing it sends its control id to the dialog as a command.
class Button : public DialogItem {};

}  // namespace platform
