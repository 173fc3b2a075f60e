#pragma once

#include <QCompleter>
#include <QLineEdit>
#include <functional>
#include <vector>

#include "platform/port_info.h"
#include "platform/ui/port_completer.h"

namespace platform {

// Where port completers take the ports they offer from; the machine's ports by default.
using PortListSource = std::function<std::vector<PortInfo>()>;

// Makes source the list of every port completer from their next refresh on, and returns the
// previous source, so that a test can offer ports of its own and put the machine's back.
PortListSource SetPortListSource(PortListSource source);

// Offers the ports as completions while the user types into edit: each port's stable by-id
// path (its device path where it has none) closed by a colon, with its product name beside
// it. The list is read again each time edit gains the focus, so that a port plugged in
// meanwhile is offered. The edit still takes any text. The completer belongs to edit. The
// portable AttachPortCompleter(Edit&) attaches this one to the edit's widget.
QCompleter* AttachPortCompleter(QLineEdit* edit);

}  // namespace platform
