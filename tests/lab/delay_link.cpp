// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/delay_link.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include "lab/lab_error.h"

namespace lab {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

void WaitForSocket(const std::string& path, ChildProcess& owner, const std::string& log) {
    const auto deadline = Clock::now() + milliseconds(10'000);
    while (!std::filesystem::exists(path)) {
        // A zero timeout polls without blocking, so a switch that fails to start is reported
        // within milliseconds instead of after the ten-second deadline.
        if (owner.WaitFor(milliseconds(0))) throw LabError("vde_switch ended at once; see " + log);
        if (Clock::now() >= deadline) throw LabError("vde_switch made no " + path + "; see " + log);
        std::this_thread::sleep_for(milliseconds(2));
    }
}

// A delay of 20 with a jitter of 5 gives "20+5U"; without jitter it is plain "20".
std::string DelayArgument(milliseconds delay, milliseconds jitter) {
    std::string text = std::to_string(delay.count());
    if (jitter.count() > 0) text += "+" + std::to_string(jitter.count()) + "U";
    return text;
}

}  // namespace

ChildProcess DelayLink::Start(Launch launch, platform::UniqueFd& console) {
    int ends[2];
    // Close-on-exec keeps the write end out of other programs started meanwhile; a copy held there
    // would keep this program's input open after the console is closed.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw LabError(std::string("pipe failed: ") + std::strerror(errno));
    // Closed here on return, once the program has its own copy as standard input.
    const platform::UniqueFd programEnd(ends[0]);
    console.Reset(ends[1]);
    launch.standardInput = programEnd.Get();
    return ChildProcess(launch);
}

DelayLink::DelayLink(int hubNamespace, const std::string& tapA, const std::string& tapB,
                     const std::string& directory, milliseconds delay, milliseconds jitter) {
    const std::string socket = directory + "/" + tapA + ".switch";
    Launch vdeSwitch;
    vdeSwitch.argv = {"vde_switch", "--hub", "--tap", tapA, "--sock", socket};
    vdeSwitch.networkNamespace = hubNamespace;
    vdeSwitch.outputPath = directory + "/" + tapA + ".switch.log";
    switch_ = Start(vdeSwitch, switchConsole_);
    // The wirefilter connects to this socket, so it must exist first. If this throws, the
    // destructor does not run, but switch_ is already a complete member and stops its program.
    WaitForSocket(socket + "/ctl", switch_, vdeSwitch.outputPath);

    Launch wirefilter;
    wirefilter.argv = {"wirefilter", "-v", socket + ":tap://" + tapB, "-d",
                       DelayArgument(delay, jitter)};
    wirefilter.networkNamespace = hubNamespace;
    wirefilter.outputPath = directory + "/" + tapB + ".wirefilter.log";
    filter_ = Start(wirefilter, filterConsole_);
}

DelayLink::~DelayLink() {
    // Both inputs close before the first Stop, and the filter goes before the switch it is plugged
    // into.
    filterConsole_.Reset();
    switchConsole_.Reset();
    filter_.Stop();
    switch_.Stop();
}

}  // namespace lab
