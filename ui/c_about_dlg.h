// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ui/dialog.h"

// The About box: the program's icon, its version line and a notice, closed with OK.
class CAboutDlg : public platform::Dialog {
  public:
    CAboutDlg();
};
