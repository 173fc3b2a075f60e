// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace testing_support {

struct ToolRun {
    int exitStatus = -1;  // -1: it could not start, or ended by a signal (a timeout too)
    std::string output;   // standard output and standard error, interleaved
};

// Runs a program from PATH with its output captured and no input. timeout(1) kills it if it
// has not ended after timeoutSeconds, so the wait here is bounded.
inline ToolRun RunTool(const std::vector<std::string>& arguments, int timeoutSeconds = 60) {
    std::vector<std::string> command = {"timeout", "-s", "KILL", std::to_string(timeoutSeconds)};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : command) argv.push_back(argument.data());
    argv.push_back(nullptr);

    const TempDir dir;
    const std::string outputPath = dir.File("output");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ToolRun run;
    if (spawned != 0) return run;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // timeout(1) reports a program it had to kill as 137; the caller sees that as no result.
    if (WIFEXITED(status) && WEXITSTATUS(status) != 137) run.exitStatus = WEXITSTATUS(status);
    run.output = ReadAll(outputPath);
    return run;
}

}  // namespace testing_support
