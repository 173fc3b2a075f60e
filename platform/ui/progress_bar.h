// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ui/dialog_item.h"

namespace platform {

// A progress bar of a dialog, from 0 to 100 as the template makes it.
class ProgressBar : public DialogItem {
  public:
    int Position() const;
    // Moves the bar; it is painted again when the window next paints.
    void SetPosition(int position);
    // Paints the bar now, without waiting for the event loop.
    void Repaint();
};

}  // namespace platform
