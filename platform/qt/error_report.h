#pragma once

class QWidget;

namespace platform {

// The generic report of an error that escaped a handler: a box with the error's standard
// description, captioned with the application's title, OK only. Call it only from inside a
// catch block; it reports the exception being handled.
void ReportCurrentException(QWidget* owner);

}  // namespace platform
