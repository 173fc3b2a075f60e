// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

class Dialog;

// The generic report of an error that escaped a handler: a box with the error's standard
// description, captioned with the application's title, OK only, owned by owner (or by no
// window when it is null). Call it only from inside a catch block; it reports the exception
// being handled.
void ReportCurrentException(Dialog* owner);

}  // namespace platform
