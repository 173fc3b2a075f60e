// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/application.h"

namespace platform {

using ApplicationFactory = std::function<std::unique_ptr<Application>()>;

// The body of main: readies the system's user interface, makes the application and runs
// it, and returns the exit code. No argument changes anything. Where there is no display to
// show windows on, it says so in one line on the standard error and returns 1; an exception
// that leaves the application is told there in one line too, and also returns 1.
int ApplicationMain(int argc, char** argv, const ApplicationFactory& makeApplication);

}  // namespace platform
