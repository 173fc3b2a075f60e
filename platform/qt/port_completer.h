// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCompleter>
#include <QLineEdit>

#include "platform/ui/port_completer.h"

namespace platform {

// The portable AttachPortCompleter(Edit&) for a line edit of Qt's, whose product name is
// what stands beside each port. The completer belongs to edit.
QCompleter* AttachPortCompleter(QLineEdit* edit);

}  // namespace platform
