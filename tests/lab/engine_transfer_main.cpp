// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one transfer through the engine's procedure, as the dialog's Go! does, with short
// waits, and prints what the window was told and any file error. The lab tests run it with
// `ip netns exec`, so that it resolves names through the lab's hosts file. Exits 0 only for
// a transfer that showed no message and raised no error.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <string>

#include "engine/transfer_procedure.h"
#include "platform/file_error.h"
#include "support/quick_settings.h"
#include "support/recording_ui.h"

int main(int argc, char** argv) {
    std::string target;
    std::string file;
    int connectMs = 5000;
    int stallMs = 5000;
    int lingerMs = 1000;
    CLI::App app{"One transfer through the engine, printing what the window was told."};
    app.add_option("target", target, "the target text, such as a device's name")->required();
    app.add_option("file", file, "the source file")->required();
    app.add_option("--connect-ms", connectMs)->capture_default_str();
    app.add_option("--stall-ms", stallMs)->capture_default_str();
    app.add_option("--linger-ms", lingerMs)->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    engine::TransferSettings settings = testing_support::QuickSettings();
    settings.limits.connectTimeout = std::chrono::milliseconds(connectMs);
    settings.limits.sendStallTimeout = std::chrono::milliseconds(stallMs);
    settings.limits.closeLinger = std::chrono::milliseconds(lingerMs);
    testing_support::RecordingUi ui;
    try {
        engine::TransferProcedure(settings).Run(target, file, ui);
    } catch (const platform::FileError& error) {
        std::printf("file error: %s\n", error.Description().c_str());
        return 1;
    }
    for (const std::string& call : ui.CallsWithoutProgress()) std::printf("%s\n", call.c_str());
    return ui.messages.empty() ? 0 : 1;
}
