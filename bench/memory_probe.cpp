// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/memory_probe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/posix/unique_fd.h"

namespace bench {

namespace {

// Runs the probe program as a child and turns the two figures it prints into MiB. StartChild
// connects the child's standard output to a pipe, ReadOutput collects the text until end of file,
// and ReapWithin then fetches the exit status. The text is parsed only after a clean exit. One
// deadline, taken before the start, governs both waits.
constexpr auto kChildBound = std::chrono::minutes(5);

pid_t StartChild(const std::string& probePath, const std::string& target, const std::string& source,
                 platform::UniqueFd& output) {
    int pipeEnds[2];
    // Close-on-exec keeps the original pipe ends out of the probe; the copy that dup2 makes on
    // standard output does not inherit the flag and stays open.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    platform::UniqueFd readEnd(pipeEnds[0]);
    // This process's copy closes when the function returns. While it stayed open, the reader would
    // never see end of file.
    platform::UniqueFd writeEnd(pipeEnds[1]);
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::dup2(writeEnd.Get(), STDOUT_FILENO);
        const char* argv[] = {probePath.c_str(), target.c_str(), source.c_str(), nullptr};
        ::execv(probePath.c_str(), const_cast<char* const*>(argv));
        ::_exit(127);
    }
    output = std::move(readEnd);
    return child;
}

// Everything the child prints, until it closes its output or the bound passes.
std::string ReadOutput(int fd, std::chrono::steady_clock::time_point deadline) {
    std::string text;
    char buffer[256];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd pfd{fd, POLLIN, 0};
        // The 100 ms limit brings the loop back to its deadline check even when the child prints
        // nothing.
        if (::poll(&pfd, 1, 100) <= 0) continue;
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got > 0)
            text.append(buffer, static_cast<std::size_t>(got));
        else if (errno != EINTR)
            break;
    }
    return text;
}

// Reaps the child, killing it first when it has not ended by deadline. Returns whether it
// ended on its own.
bool ReapWithin(pid_t child, std::chrono::steady_clock::time_point deadline, int& status) {
    while (std::chrono::steady_clock::now() < deadline) {
        // WNOHANG returns 0 while the child still runs, so the loop can keep watching the
        // deadline.
        if (::waitpid(child, &status, WNOHANG) == child) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return false;
}

}  // namespace

TransferMemory MeasureTransferMemory(const std::string& probePath, const std::string& target,
                                     const std::string& source) {
    const auto deadline = std::chrono::steady_clock::now() + kChildBound;
    platform::UniqueFd output;
    const pid_t child = StartChild(probePath, target, source, output);
    const std::string text = ReadOutput(output.Get(), deadline);
    int status = 0;
    // The extra five seconds let a child that was read right up to the deadline still exit by
    // itself.
    if (!ReapWithin(child, deadline + std::chrono::seconds(5), status))
        throw std::runtime_error("the memory probe did not finish on " + source);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the memory probe failed on " + source);

    unsigned long long baselineKiB = 0;
    unsigned long long peakKiB = 0;
    // Both figures are needed: "2048 10240" becomes 2 MiB and 10 MiB, a growth of 8.
    if (std::sscanf(text.c_str(), "%llu %llu", &baselineKiB, &peakKiB) != 2)
        throw std::runtime_error("the memory probe printed no figures");
    return {baselineKiB / 1024.0, peakKiB / 1024.0};
}

}  // namespace bench
