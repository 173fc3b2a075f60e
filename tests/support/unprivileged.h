// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace testing_support {

// Runs body in a child process and returns its exit status (body's result), or -1 when
// the child was ended by a signal or did not finish within timeout and was killed.
inline int RunInChild(const std::function<int()>& body,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(body());
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// In a child: when this process is root, becomes the nobody user, since root ignores file
// modes and process limits. False when that failed.
inline bool GiveUpRoot() {
    return ::geteuid() != 0 ||
           (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0);
}

// Runs body as RunInChild does, in a child that has given up root first.
inline int RunUnprivileged(const std::function<int()>& body,
                           std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    return RunInChild([&] { return GiveUpRoot() ? body() : 125; }, timeout);
}

}  // namespace testing_support
