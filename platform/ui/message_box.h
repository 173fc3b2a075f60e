// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform {

class Dialog;

enum class MessageIcon { None, Warning };

// Shows a modal box with text (UTF-8) as it stands, a single OK button and caption, owned by
// owner or, when owner is null, by no window. Returns when the user has closed it. It takes
// only input made after it appeared, even in the middle of a ScopedInputDiscard.
void ShowMessageBox(Dialog* owner, const std::string& text, const std::string& caption,
                    MessageIcon icon);

}  // namespace platform
