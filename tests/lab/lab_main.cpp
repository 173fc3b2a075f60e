// SPDX-License-Identifier: GPL-3.0-or-later
// brindlecast-lab: simulated networked devices for trying the programs without hardware.
// It makes a lab of devices, each in a network namespace of its own behind a link of the
// shape asked for, runs a command (a shell by default) in the sender's namespace, where
// every device answers to its name, and removes everything when that command ends.
#include <signal.h>
#include <sys/wait.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "lab/device_lab.h"

namespace {

// Fills one Options from the command line, turns it into identical device specs, and keeps a
// DeviceLab alive in main while the command runs in the sender's namespace. Describe needs the
// devices added first, because it prints their names, addresses and ports, and the verdicts are
// read while the lab still exists. The exit code follows the command's wait status, while an
// exception becomes a message on stderr and exit code 1.
struct Options {
    int devices = 1;
    int delayMs = 0;
    int jitterMs = 0;
    double lossPercent = 0;
    std::string behaviour;
    bool keep = false;
    std::vector<std::string> command;
};

// Splits on whitespace alone and gives quotes no meaning, so "--reset-at 1000" becomes two words
// and no single word can contain a space. Empty text gives no words.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

std::vector<lab::DeviceSpec> Specs(const Options& options) {
    lab::DeviceSpec spec;
    spec.link.delay = std::chrono::milliseconds(options.delayMs);
    spec.link.jitter = std::chrono::milliseconds(options.jitterMs);
    spec.link.lossPercent = options.lossPercent;
    spec.behaviour = Words(options.behaviour);
    // The range check in main keeps the count within 1 to 240, so the cast never sees a negative
    // number.
    return std::vector<lab::DeviceSpec>(static_cast<std::size_t>(options.devices), spec);
}

void Describe(const lab::DeviceLab& lab, const std::vector<lab::Device*>& devices,
              const Options& options) {
    std::printf("Lab files in %s\n", lab.Directory().c_str());
    std::printf("Sender namespace %s, address %s\n", lab.SenderNamespace().c_str(),
                lab::DeviceLab::SenderAddress());
    for (const lab::Device* device : devices)
        std::printf("  %-10s %-12s port %u   delay %d±%d ms each way, loss %.2f %%\n",
                    device->Name().c_str(), device->Address().c_str(), device->Port(),
                    options.delayMs, options.jitterMs, options.lossPercent);
    std::printf(
        "Each device keeps what it receives in DIR/NAME/received.bin and its verdict "
        "in DIR/NAME/verdict.json.\n");
    // Without the flush, a redirected stdout could hold this text back until after the command's
    // own output.
    std::fflush(stdout);
}

// Follows the shell's convention: a command that exits with 3 gives 3, and one killed by signal 9
// gives 128 + 9 = 137.
int ExitCode(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App app{
        "Simulated networked devices in network namespaces, for trying the programs without "
        "hardware. Runs COMMAND (default: a shell) in the sender's namespace, where the "
        "devices answer to device1, device2, ... on port 666, and removes the lab when it "
        "ends. Needs root."};
    app.add_option("--devices", options.devices, "how many devices")
        ->capture_default_str()
        ->check(CLI::Range(1, 240));
    app.add_option("--delay", options.delayMs, "delay each way in milliseconds")
        ->check(CLI::Range(0, 10'000));
    app.add_option("--jitter", options.jitterMs, "the delay varies within ± this")
        ->check(CLI::Range(0, 10'000));
    app.add_option("--loss", options.lossPercent, "packets lost each way, in percent")
        ->check(CLI::Range(0.0, 100.0));
    app.add_option("--device-options", options.behaviour,
                   "options for every brindlecast-device, such as \"--hold\" or "
                   "\"--reset-at 1000\"");
    app.add_flag("--keep", options.keep, "leave the devices' files in place afterwards");
    // Options meant for the command have to follow "--", since CLI11 otherwise takes something
    // like the -l of "ls -l" for an option of this program and refuses it.
    app.add_option("command", options.command, "what to run in the sender's namespace");
    CLI11_PARSE(app, argc, argv);
    if (options.command.empty()) {
        const char* shell = std::getenv("SHELL");
        options.command = {shell != nullptr && *shell != '\0' ? shell : "/bin/sh"};
    }

    try {
        lab::LabOptions labOptions;
        labOptions.keepFiles = options.keep;
        // Declared inside the try block, so the lab's destructor has already run when the handler
        // prints the error.
        lab::DeviceLab lab(labOptions);
        const std::vector<lab::Device*> devices = lab.AddDevices(Specs(options));
        Describe(lab, devices, options);
        // The command owns the terminal's signals until it ends; the lab clears up after.
        ::signal(SIGINT, SIG_IGN);
        ::signal(SIGQUIT, SIG_IGN);
        const int status = lab.RunInSenderInteractively(options.command);
        for (const lab::Device* device : devices) {
            // A device without a verdict is listed as "no connection"; that leaves the exit code
            // alone, which depends on the command only.
            const auto verdict = device->LatestVerdict();
            std::printf("%s: %s\n", device->Name().c_str(),
                        verdict ? verdict->Summary().c_str() : "no connection");
        }
        return ExitCode(status);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "brindlecast-lab: %s\n", error.what());
        return 1;
    }
}
