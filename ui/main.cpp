// SPDX-License-Identifier: GPL-3.0-or-later
#include <memory>

#include "platform/ui/application_main.h"
#include "ui/c_download_app.h"

// Passes the command line to the platform's entry point, with a factory for the application
// object.
int main(int argc, char** argv) {
    return platform::ApplicationMain(argc, argv, [] { return std::make_unique<CDownloadApp>(); });
}
