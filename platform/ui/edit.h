// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/ui/dialog_item.h"

namespace platform {

// A one-line text box of a dialog.
class Edit : public DialogItem {
  public:
    // The text in UTF-8.
    std::string Text() const;
    void SetText(const std::string& text);
};

}  // namespace platform
