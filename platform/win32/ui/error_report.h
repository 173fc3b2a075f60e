#pragma once

#include <windows.h>

namespace platform::win32_ui {

// The generic report of an error that escaped a handler: a box with the error's standard
// description, captioned with the application's title, OK only, owned by owner (may be
// null). Call it only from inside a catch block; it reports the exception being handled.
// Never raises: where even the box cannot be shown, the description goes to the standard
// error and the debugger.
void ReportCurrentException(HWND owner) noexcept;

}  // namespace platform::win32_ui
