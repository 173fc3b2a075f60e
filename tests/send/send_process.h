// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// A cross build's tests run under an emulator, which must start the program too.
#ifndef BRINDLECAST_TEST_EMULATOR
#define BRINDLECAST_TEST_EMULATOR ""
#endif

namespace testing_support {

// The words that run brindlecast-send with arguments, and argv pointing into them, made
// before a fork: a forked child of a threaded test only calls exec.
class SendCommand {
  public:
    explicit SendCommand(const std::vector<std::string>& arguments) {
        if (*BRINDLECAST_TEST_EMULATOR) words_.push_back(BRINDLECAST_TEST_EMULATOR);
        words_.push_back(BRINDLECAST_SEND_EXECUTABLE);
        words_.insert(words_.end(), arguments.begin(), arguments.end());
        for (std::string& word : words_) argv_.push_back(word.data());
        argv_.push_back(nullptr);
    }
    SendCommand(const SendCommand&) = delete;
    SendCommand& operator=(const SendCommand&) = delete;
    // Returns only when the exec failed.
    void Exec() const { ::execv(argv_[0], argv_.data()); }

  private:
    std::vector<std::string> words_;
    std::vector<char*> argv_;
};

// What a finished run of brindlecast-send left.
struct SendOutcome {
    int status = -1;  // the exit status; -1 when it was killed or did not finish in time
    bool finishedInTime = false;
    std::string out;
    std::string err;
};

// brindlecast-send run as a child process with standard input from /dev/null and standard
// output and error each caught in a pipe (or standard error on a terminal of the test's).
class SendProcess {
  public:
    explicit SendProcess(const std::vector<std::string>& arguments, int standardError = -1) {
        int out[2];
        int err[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        const SendCommand command(arguments);
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            const int input = ::open("/dev/null", O_RDONLY);
            ::dup2(input, STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(standardError >= 0 ? standardError : err[1], STDERR_FILENO);
            command.Exec();
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    ~SendProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
        if (err_ >= 0) ::close(err_);
    }
    SendProcess(const SendProcess&) = delete;
    SendProcess& operator=(const SendProcess&) = delete;

    pid_t Pid() const { return pid_; }
    void Signal(int signal) const { ::kill(pid_, signal); }

    // Collects the output until standard error has said text, at most timeout; returns
    // whether it did. What was collected stays for Wait.
    bool WaitUntilSaid(const std::string& text,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (collected_.err.find(text) == std::string::npos) {
            if ((out_ < 0 && err_ < 0) || std::chrono::steady_clock::now() >= deadline)
                return false;
            Collect();
        }
        return true;
    }

    // Collects the output until the child ends, at most timeout; kills it after that.
    SendOutcome Wait(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while ((out_ >= 0 || err_ >= 0) && std::chrono::steady_clock::now() < deadline) Collect();
        SendOutcome outcome = std::move(collected_);
        int status = 0;
        pid_t ended = 0;
        while ((ended = ::waitpid(pid_, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline)
            ::usleep(2000);
        if (ended == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
        outcome.finishedInTime = ended != 0;
        outcome.status = ended != 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return outcome;
    }

  private:
    void Collect() {
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        if (::poll(fds, 2, 20) <= 0) return;
        Drain(out_, fds[0].revents, collected_.out);
        Drain(err_, fds[1].revents, collected_.err);
    }

    static void Drain(int& fd, short events, std::string& into) {
        if (fd < 0 || events == 0) return;
        char buffer[65536];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) return;
        if (got > 0) {
            into.append(buffer, static_cast<size_t>(got));
        } else {
            ::close(fd);
            fd = -1;
        }
    }

    SendOutcome early_;
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    SendOutcome collected_;
};

// Runs brindlecast-send with arguments to its end.
inline SendOutcome RunSend(const std::vector<std::string>& arguments,
                           std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    return SendProcess(arguments).Wait(timeout);
}

}  // namespace testing_support
