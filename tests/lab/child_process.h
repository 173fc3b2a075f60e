// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lab {

// How to start a program of the lab.
struct Launch {
    std::vector<std::string> argv;  // argv[0] is looked up in PATH, /usr/sbin and /sbin
    int networkNamespace = -1;      // a namespace descriptor to enter first; -1: stay
    int standardInput = -1;         // -1: /dev/null
    std::string outputPath;         // stdout and stderr appended here; empty: /dev/null
    // Keeps this process's stdin, stdout and stderr instead, for a program a person uses.
    bool inheritStandardStreams = false;
    // Further descriptors the program gets, each as (descriptor here, number there).
    std::vector<std::pair<int, int>> passed;
    // The program gets a process group of its own, so that stopping it stops what it
    // started; false for a program that must share the terminal's foreground group.
    bool ownProcessGroup = true;
    // Killed when the thread that started it ends; false only for the lab's reaper, whose
    // work starts when its parent is gone.
    bool diesWithParent = true;
};

// A started program. It is killed when the thread that started it ends, so that a crashed
// test leaves nothing running; the object stops it at the latest when it is destroyed.
class ChildProcess {
  public:
    ChildProcess() = default;
    explicit ChildProcess(const Launch& launch);
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }
    bool Running() const { return pid_ > 0; }

    // Waits at most timeout for the program to end and returns its wait status.
    std::optional<int> WaitFor(std::chrono::milliseconds timeout);
    // Waits for as long as it runs: only for a program a person drives.
    int Wait();
    // SIGTERM, then SIGKILL after grace; returns once it is reaped.
    void Stop(std::chrono::milliseconds grace = std::chrono::milliseconds(1000));

  private:
    pid_t pid_ = -1;
    bool ownGroup_ = true;
};

// What a command printed, and how it ended.
struct CommandResult {
    int status = -1;  // the wait status; -1 when it was stopped at its time limit
    std::string output;
    std::string errors;

    bool Succeeded() const;
    // "exited with 3", "killed by signal 9", "did not end in time".
    std::string Ending() const;
};

// Runs a command to its end, at most timeout, collecting stdout and stderr apart.
CommandResult RunCommand(Launch launch, std::chrono::milliseconds timeout,
                         const std::string& input = "");

// The path of an installed program, or nothing.
std::optional<std::string> FindProgram(const std::string& name);

}  // namespace lab
