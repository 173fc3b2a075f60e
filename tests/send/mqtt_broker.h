// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/posix/unique_fd.h"
#include "support/temp_dir.h"

namespace testing_support {

// A port on 127.0.0.1 that was free a moment ago.
inline std::uint16_t FreeLoopbackPort() {
    const platform::UniqueFd probe(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe.Get(), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// A mosquitto broker of the test's own on 127.0.0.1, with a configuration of its own and its
// persistence (sessions and queued messages, kept across a restart) in a temporary directory.
class MqttBroker {
  public:
    // listenerSettings go with its listener, such as the certificate and key for TLS.
    explicit MqttBroker(const std::string& listenerSettings = "")
        : port_(FreeLoopbackPort()), config_(dir_.File("mosquitto.conf")) {
        std::ofstream(config_) << "listener " << port_ << " 127.0.0.1\n"
                               << listenerSettings
                               << "allow_anonymous true\n"
                               // Started by root, it would otherwise become a user that may
                               // not write the test's directory.
                               << "user " << ::getpwuid(::getuid())->pw_name << "\n"
                               << "persistence true\n"
                               << "persistence_location " << dir_.Path().string() << "/\n"
                               << "log_dest file " << dir_.File("broker.log") << "\n";
        Start();
    }
    ~MqttBroker() { Stop(); }
    MqttBroker(const MqttBroker&) = delete;
    MqttBroker& operator=(const MqttBroker&) = delete;

    std::uint16_t Port() const { return port_; }

    // Starts it and returns once it accepts connections (within ten seconds).
    void Start() {
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            ::execl("/usr/sbin/mosquitto", "mosquitto", "-c", config_.c_str(), nullptr);
            ::_exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!Accepts()) {
            if (std::chrono::steady_clock::now() > deadline || Ended())
                throw std::runtime_error("mosquitto did not start");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Stops it as a service manager would, so that it saves what it holds, within ten seconds.
    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!Ended() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

  private:
    bool Accepts() const {
        const platform::UniqueFd probe(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port_);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::connect(probe.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    bool Ended() {
        if (pid_ <= 0) return true;
        if (::waitpid(pid_, nullptr, WNOHANG) != pid_) return false;
        pid_ = -1;
        return true;
    }

    TempDir dir_;
    std::uint16_t port_;
    std::string config_;
    pid_t pid_ = -1;
};

}  // namespace testing_support
