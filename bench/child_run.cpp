// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/child_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

// Runs a program to its end under a time limit and turns the way it ended into a return value or
// an exception. Spawn starts the child with its three standard streams on /dev/null, and the
// calling thread then blocks in wait4. Meanwhile a Watchdog thread sleeps on a condition variable
// and sends SIGKILL if the bound passes first. The CPU time comes from the usage record that wait4
// fills in for this one child.
extern char** environ;

namespace bench {

namespace {

pid_t Spawn(const std::vector<std::string>& argv) {
    std::vector<char*> words;
    // The pointers borrow the strings in argv, which outlive the call; posix_spawnp wants them
    // non-const and ended by a null pointer.
    for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int error = ::posix_spawnp(&child, words[0], &actions, nullptr, words.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number instead of setting errno, so strerror gets that value.
    if (error != 0)
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
    return child;
}

// Kills the child once bound has passed, unless it is told the child has ended.
class Watchdog {
  public:
    Watchdog(pid_t child, std::chrono::milliseconds bound)
        : thread_([this, child, bound] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!ended_.wait_for(lock, bound, [this] { return done_; })) {
                  ::kill(child, SIGKILL);
                  killed_ = true;
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        thread_.join();
    }
    // Only once the destructor has run.
    bool Killed() const { return killed_; }

  private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    bool killed_ = false;
    // Declared last so that the mutex, the condition variable and both flags are initialised
    // before the thread that uses them starts.
    std::thread thread_;
};

}  // namespace

double RunChildForCpu(const std::vector<std::string>& argv, std::chrono::milliseconds bound,
                      int expected) {
    const pid_t child = Spawn(argv);
    int status = 0;
    rusage usage{};
    bool killed = false;
    {
        Watchdog watchdog(child, bound);
        while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        // The wait status decides this, so a SIGKILL from elsewhere is reported as a timeout too;
        // a death by another signal gives status -1 below.
        killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    if (killed) throw std::runtime_error(argv[0] + " did not end in time");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != expected)
        throw std::runtime_error(argv[0] + " failed with status " +
                                 std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
    const auto seconds = [](const timeval& time) {
        // For example, 1 s and 250000 us give 1.25.
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void RunChild(const std::vector<std::string>& argv, std::chrono::milliseconds bound) {
    RunChildForCpu(argv, bound, 0);
}

}  // namespace bench
