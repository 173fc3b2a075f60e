// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/unprivileged.h"

namespace testing_support {

// A second program that holds a device or file open until the object goes: it runs under
// the program name given, takes an flock() lock or a line's TIOCEXCL as asked, and, when
// this process is root and unprivileged is set, runs as the nobody user (and stays
// inspectable for that user, as a program started by it would be).
class HoldingProcess {
  public:
    enum class Hold { OpenOnly, FlockExclusive, ExclusiveLine };

    HoldingProcess(const std::string& path, const std::string& program, Hold hold,
                   bool unprivileged = false) {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            ::_exit(Hold_(path, program, hold, unprivileged, ready[1], release[0]));
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        pollfd wait{ready[0], POLLIN, 0};
        char status = 1;
        const bool held =
            ::poll(&wait, 1, 5000) == 1 && ::read(ready[0], &status, 1) == 1 && status == 0;
        ::close(ready[0]);
        if (!held) {
            Stop();
            throw std::runtime_error("the holding process could not take " + path);
        }
    }
    ~HoldingProcess() { Stop(); }
    HoldingProcess(const HoldingProcess&) = delete;
    HoldingProcess& operator=(const HoldingProcess&) = delete;

    pid_t Pid() const { return pid_; }

  private:
    static int Hold_(const std::string& path, const std::string& program, Hold hold,
                     bool unprivileged, int ready, int release) {
        if (unprivileged && !GiveUpRoot()) return 125;
        ::prctl(PR_SET_DUMPABLE, 1);
        ::prctl(PR_SET_NAME, program.c_str());
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        bool held = fd >= 0;
        if (held && hold == Hold::FlockExclusive) held = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (held && hold == Hold::ExclusiveLine) held = ::ioctl(fd, TIOCEXCL) == 0;
        const char status = held ? 0 : 1;
        if (::write(ready, &status, 1) != 1 || !held) return 1;
        pollfd wait{release, POLLIN, 0};
        ::poll(&wait, 1, 20'000);  // until the test lets go, or gives up on it
        if (hold == Hold::ExclusiveLine) ::ioctl(fd, TIOCNXCL);
        return 0;
    }

    void Stop() {
        if (release_ >= 0) ::close(release_);
        release_ = -1;
        if (pid_ <= 0) return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        pid_ = -1;
    }

    pid_t pid_ = -1;
    int release_ = -1;
};

}  // namespace testing_support
