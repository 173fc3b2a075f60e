// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// Ends the dialog program on a request to stop, as the console program stops: on SIGHUP,
// SIGINT, SIGQUIT and SIGTERM, and when the connection to the display is lost. Every serial
// line is put back first (a second signal meanwhile included), and every connection goes
// with a reset; the exit status is 128 + the signal's number, and 129, as for a hang-up,
// when the display went away. Installs itself once, after the QApplication is made.
void EndOnStopRequests();

}  // namespace platform
