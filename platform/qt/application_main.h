#pragma once

#include <functional>
#include <memory>

#include "platform/qt/application.h"

namespace platform {

using ApplicationFactory = std::function<std::unique_ptr<Application>()>;

// The body of main: starts Qt, makes the application and runs it, and returns the exit code.
// Qt is given the program's name alone, so that no argument changes anything. Where there is
// no display to show windows on, it says so in one line on the standard error and returns 1.
int ApplicationMain(int argc, char** argv, const ApplicationFactory& makeApplication);

}  // namespace platform
