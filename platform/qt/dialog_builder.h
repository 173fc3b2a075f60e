// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "platform/qt/dialog_template.h"

class QDialog;
class QWidget;

namespace platform {

// A control that a template put into a dialog.
struct Control {
    int id;
    ControlClass controlClass;
    QWidget* widget;  // owned by the dialog
};

// Makes dialog the window that dialogTemplate describes, owned by owner (or by no window),
// and creates its controls, in template order, which becomes their tab order. Positions and
// sizes in dialog units become pixels through the template font's base units.
std::vector<Control> BuildDialog(const DialogTemplate& dialogTemplate, QDialog& dialog,
                                 QWidget* owner);

}  // namespace platform
