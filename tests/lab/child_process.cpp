// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "lab/lab_error.h"
#include "platform/posix/unique_fd.h"

namespace lab {

using Clock = std::chrono::steady_clock;
using platform::UniqueFd;
using std::chrono::milliseconds;

namespace {

bool Executable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

// Only async-signal-safe calls from here to exec: the parent may have other threads.
[[noreturn]] void StartChild(const Launch& launch, const std::string& program,
                             const std::vector<char*>& argv, int output, pid_t parent) {
    // The kernel sends SIGKILL to this child when its parent ends. A parent that died between the
    // fork and the prctl would never trigger it, so a changed parent id ends the child here.
    if (launch.diesWithParent) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
    }
    if (launch.ownProcessGroup) ::setpgid(0, 0);
    // A blocked signal mask and ignored signals survive exec, so without this reset the program
    // could start deaf to the SIGTERM that Stop sends.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGQUIT, SIGHUP}) ::signal(signal, SIG_DFL);
    if (launch.networkNamespace >= 0 && ::setns(launch.networkNamespace, CLONE_NEWNET) != 0)
        ::_exit(126);
    // The copies dup2 makes do not carry close-on-exec, so 0, 1 and 2 stay open in the program
    // although output was opened with O_CLOEXEC.
    if (!launch.inheritStandardStreams) {
        const int input =
            launch.standardInput >= 0 ? launch.standardInput : ::open("/dev/null", O_RDONLY);
        ::dup2(input, 0);
        ::dup2(output, 1);
        ::dup2(output, 2);
    }
    // Applied after the standard streams, so an entry for 1 or 2 replaces the one set above;
    // RunCommand relies on this. Where both numbers are equal, dup2 would change nothing and leave
    // close-on-exec set, hence the fcntl.
    for (const auto& [here, there] : launch.passed) {
        if (here == there) {
            ::fcntl(here, F_SETFD, 0);
        } else {
            ::dup2(here, there);
        }
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

}  // namespace

// A name with a slash is taken as a path and not searched for. Any other is looked up in PATH
// first, then in the system directories, which also serve when PATH is unset.
std::optional<std::string> FindProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        if (Executable(name)) return name;
        return std::nullopt;
    }
    const char* path = std::getenv("PATH");
    std::istringstream directories(std::string(path != nullptr ? path : "") +
                                   ":/usr/sbin:/sbin:/usr/bin:/bin");
    for (std::string directory; std::getline(directories, directory, ':');) {
        if (directory.empty()) continue;
        const std::string candidate = directory + "/" + name;
        if (Executable(candidate)) return candidate;
    }
    return std::nullopt;
}

// The program lookup, the argument array and the output file are all prepared before the fork,
// because the child may not allocate. A failure up to the fork throws; one in the child shows only
// as exit status 126 or 127.
ChildProcess::ChildProcess(const Launch& launch) : ownGroup_(launch.ownProcessGroup) {
    if (launch.argv.empty()) throw LabError("no program to start");
    const std::optional<std::string> program = FindProgram(launch.argv[0]);
    if (!program) throw LabError(launch.argv[0] + " is not installed (see tools/install-deps.sh)");
    std::vector<char*> argv;
    for (const std::string& argument : launch.argv)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const UniqueFd output(
        launch.outputPath.empty()
            ? ::open("/dev/null", O_WRONLY | O_CLOEXEC)
            : ::open(launch.outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (!output) throw LabError("cannot open " + launch.outputPath + ": " + std::strerror(errno));
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) throw LabError(std::string("fork failed: ") + std::strerror(errno));
    if (pid_ == 0) StartChild(launch, *program, argv, output.Get(), parent);
    // Set here too, so that a signal sent to the group right away cannot miss the child.
    if (ownGroup_) ::setpgid(pid_, pid_);
}

ChildProcess::~ChildProcess() { Stop(); }

// The source is left with -1, which makes its Stop return at once, so one object at a time owns
// the process.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), ownGroup_(other.ownGroup_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        Stop();
        pid_ = std::exchange(other.pid_, -1);
        ownGroup_ = other.ownGroup_;
    }
    return *this;
}

// Asks every 2 ms without blocking, and at least once even with a zero timeout. Empty means the
// child is still running or none is held. Once reaped, pid_ becomes -1, so that no later signal
// reaches a process that was given the same number.
std::optional<int> ChildProcess::WaitFor(milliseconds timeout) {
    if (pid_ <= 0) return std::nullopt;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_ || (done < 0 && errno == ECHILD)) {
            pid_ = -1;
            return status;
        }
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(milliseconds(2));
    }
}

// Needs a child still held, since waitpid takes -1 to mean any child.
int ChildProcess::Wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
}

void ChildProcess::Stop(milliseconds grace) {
    if (pid_ <= 0) return;
    // Kept in a local because WaitFor sets pid_ to -1. A negative number addresses the whole
    // group: for child 4321, kill gets -4321.
    const pid_t target = ownGroup_ ? -pid_ : pid_;
    ::kill(target, SIGTERM);
    if (WaitFor(grace)) {
        if (ownGroup_) ::kill(target, SIGKILL);  // whatever it started and left behind
        return;
    }
    ::kill(target, SIGKILL);
    // Even a killed child must be reaped, or it stays behind as a zombie.
    WaitFor(milliseconds(5000));
}

bool CommandResult::Succeeded() const {
    // status is the raw wait status, not the exit code: on Linux an exit with 1 arrives as 256,
    // which WEXITSTATUS turns back into 1.
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string CommandResult::Ending() const {
    if (status < 0) return "did not end in time";
    if (WIFEXITED(status)) return "exited with " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "ended with status " + std::to_string(status);
}

namespace {

struct Pipe {
    UniqueFd read, write;
};

Pipe MakePipe() {
    int ends[2];
    // Close-on-exec keeps the parent's ends out of the child, which would otherwise hold its own
    // input open and never see it end.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw LabError(std::string("pipe failed: ") + std::strerror(errno));
    return {UniqueFd(ends[0]), UniqueFd(ends[1])};
}

// Reads both pipes to their ends and feeds input, until the deadline.
bool Collect(UniqueFd& out, UniqueFd& err, UniqueFd& in, const std::string& input,
             CommandResult& result, Clock::time_point deadline) {
    std::size_t fed = 0;
    if (input.empty()) in.Reset();
    while (out || err) {
        std::vector<pollfd> watched;
        if (out) watched.push_back({out.Get(), POLLIN, 0});
        if (err) watched.push_back({err.Get(), POLLIN, 0});
        if (in) watched.push_back({in.Get(), POLLOUT, 0});
        // Rounded up, so that a remaining 0.4 ms polls for 1 ms instead of counting as expired.
        const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
        if (left <= milliseconds::zero()) return false;
        if (::poll(watched.data(), watched.size(), static_cast<int>(left.count())) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (const pollfd& ready : watched) {
            if (ready.revents == 0) continue;
            if (in && ready.fd == in.Get()) {
                const ssize_t done = ::write(in.Get(), input.data() + fed, input.size() - fed);
                if (done > 0) fed += static_cast<std::size_t>(done);
                if (done < 0 || fed == input.size()) in.Reset();
                continue;
            }
            UniqueFd& source = out && ready.fd == out.Get() ? out : err;
            char buffer[4096];
            const ssize_t got = ::read(source.Get(), buffer, sizeof buffer);
            if (got > 0) {
                (&source == &out ? result.output : result.errors)
                    .append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                // End of file and read errors both retire the pipe, which lets the outer loop
                // finish; an interrupted read is tried again on the next round.
                source.Reset();
            }
        }
    }
    return true;
}

}  // namespace

// One deadline covers both gathering the output and waiting for the exit. On a timeout the child
// is stopped and the output read so far is still returned.
CommandResult RunCommand(Launch launch, milliseconds timeout, const std::string& input) {
    const auto deadline = Clock::now() + timeout;
    Pipe out = MakePipe();
    Pipe err = MakePipe();
    Pipe in = MakePipe();
    launch.standardInput = in.read.Get();
    launch.passed.push_back({out.write.Get(), 1});
    launch.passed.push_back({err.write.Get(), 2});
    ChildProcess child(launch);
    // The child has its own copies by now. If the parent kept these write ends, the reads would
    // never reach end of file and Collect would run to the deadline.
    out.write.Reset();
    err.write.Reset();
    in.read.Reset();
    CommandResult result;
    const bool collected = Collect(out.read, err.read, in.write, input, result, deadline);
    const auto left =
        std::max(milliseconds::zero(), std::chrono::ceil<milliseconds>(deadline - Clock::now()));
    const std::optional<int> status = collected ? child.WaitFor(left) : std::nullopt;
    if (status) {
        result.status = *status;
    } else {
        child.Stop(milliseconds(200));
    }
    return result;
}

}  // namespace lab
