// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/lab_reaper.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "lab/lab_error.h"

namespace lab {

namespace {

// Read to the end of the pipe, then clear up, unless told "done" first.
constexpr char kScript[] = R"(trap '' INT QUIT TSTP HUP TERM
namespaces= directories=
while read -r kind name; do
  case "$kind" in
    netns) namespaces="$namespaces $name" ;;
    dir) directories="$directories $name" ;;
    done) exit 0 ;;
  esac
done
for ns in $namespaces; do
  for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -9 "$pid" 2>/dev/null; done
done
for ns in $namespaces; do ip netns delete "$ns" 2>/dev/null; rm -rf "/etc/netns/$ns"; done
for directory in $directories; do rm -rf "$directory"; done
)";

Launch ReaperLaunch(int input) {
    Launch launch;
    launch.argv = {"/bin/sh", "-c", kScript};
    launch.standardInput = input;
    launch.diesWithParent = false;
    return launch;
}

}  // namespace

LabReaper::LabReaper() {
    // A socket rather than a pipe, so that telling a reaper that died raises no SIGPIPE.
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw LabError(std::string("socketpair failed: ") + std::strerror(errno));
    const platform::UniqueFd reaperEnd(ends[1]);
    channel_.Reset(ends[0]);
    process_ = ChildProcess(ReaperLaunch(reaperEnd.Get()));
}

LabReaper::~LabReaper() {
    Tell("done");
    channel_.Reset();
    if (!process_.WaitFor(std::chrono::milliseconds(5000))) process_.Stop();
}

void LabReaper::Tell(const std::string& line) {
    const std::string text = line + "\n";
    // A line this short goes in one piece; a reaper that died cannot be helped from here.
    if (::send(channel_.Get(), text.data(), text.size(), MSG_NOSIGNAL) < 0) return;
}

}  // namespace lab
