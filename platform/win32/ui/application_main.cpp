// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/application_main.h"

#include <windows.h>

#include <cstdio>
#include <exception>
#include <string>

#include "platform/win32/ui/common_controls.h"
#include "platform/win32/ui/wide_text.h"

namespace platform {

namespace {

// A program started from the desktop has no standard error to read, so what ends it is also
// shown in a box of its own.
void TellWhyItEnded(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    MessageBoxW(nullptr, win32_ui::Widen(text).c_str(), win32_ui::Widen(ApplicationTitle()).c_str(),
                MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

}  // namespace

// The system always has a desktop to show windows on, so nothing here waits for a display.
int ApplicationMain(int, char**, const ApplicationFactory& makeApplication) {
    try {
        win32_ui::RequireCommonControls();
        const std::unique_ptr<Application> application = makeApplication();
        return application->Run();
    } catch (const std::exception& error) {
        TellWhyItEnded(ApplicationTitle() + ": " + error.what());
        return 1;
    }
}

}  // namespace platform
