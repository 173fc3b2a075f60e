// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <stdexcept>
#include <string>

#include "platform/posix/unique_fd.h"

namespace testing_support {

// A pseudo-terminal pair standing in for a serial port: the program opens the slave by its
// path, and the test plays the device on the non-blocking master. The slave starts with
// output processing on, as a terminal normally has it, so that a program that sends through
// it unchanged, or forgets to put the settings back, shows.
class PseudoTerminal {
  public:
    PseudoTerminal() {
        int master = -1;
        int slave = -1;
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        master_.Reset(master);
        slave_.Reset(slave);
        path_ = name;
        ::fcntl(master_.Get(), F_SETFL, O_NONBLOCK);
        if (::tcgetattr(slave_.Get(), &userSettings_) != 0)
            throw std::runtime_error("tcgetattr failed");
        userSettings_.c_oflag |= OPOST | ONLCR;
        if (::tcsetattr(slave_.Get(), TCSANOW, &userSettings_) != 0)
            throw std::runtime_error("tcsetattr failed");
    }

    int Master() const { return master_.Get(); }
    // Unplugs the device: the slave's writes fail from now on.
    void CloseMaster() { master_.Reset(); }

    const std::string& SlavePath() const { return path_; }
    const termios& UserSettings() const { return userSettings_; }
    termios CurrentSettings() const {
        termios now{};
        ::tcgetattr(slave_.Get(), &now);
        return now;
    }

    // Whether the line is held for exclusive use (TIOCEXCL).
    bool Exclusive() const {
        int exclusive = 0;
        ::ioctl(slave_.Get(), TIOCGEXCL, &exclusive);
        return exclusive != 0;
    }

  private:
    platform::UniqueFd master_;
    platform::UniqueFd slave_;
    std::string path_;
    termios userSettings_{};
};

}  // namespace testing_support
