#pragma once

#include <QString>

namespace platform {

// The application's title: the base name of its executable file. Needs a QApplication.
QString ApplicationTitle();

}  // namespace platform
