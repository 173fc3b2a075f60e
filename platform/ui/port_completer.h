// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <vector>

#include "platform/port_info.h"

namespace platform {

class Edit;

// Offers the machine's ports as completions while the user types into edit: each port's
// name as a target (its stable by-id path where it has one, else the name that opens it)
// closed by a colon, with what the system calls it beside it (the product on Linux, the
// friendly name on Windows, such as "USB Serial Port (COM7)"). The list is read again
// each time edit gains the focus, so that a port plugged in meanwhile is offered. The edit
// still takes any text exactly as typed. Call it once edit is bound.
void AttachPortCompleter(Edit& edit);

// Where port completers take the ports they offer from; the machine's ports by default.
using PortListSource = std::function<std::vector<PortInfo>()>;

// Makes source the list of every port completer from their next refresh on, and returns the
// previous source, so that a test can offer ports of its own and put the machine's back.
PortListSource SetPortListSource(PortListSource source);

}  // namespace platform
