// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "support/expected_stream.h"
#include "support/pseudo_terminal.h"

namespace testing_support {

// Plays the device on the master side of a pseudo-terminal: once the stream has begun it
// may send flood bytes without reading, then reads the stream until the terminator,
// writing answer after every line it receives. Gives up after ten seconds.
class TalkingLine {
  public:
    TalkingLine(std::string flood, std::string answer)
        : flood_(std::move(flood)), answer_(std::move(answer)), thread_([this] { Serve(); }) {}
    ~TalkingLine() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    TalkingLine(const TalkingLine&) = delete;
    TalkingLine& operator=(const TalkingLine&) = delete;

    const std::string& Path() const { return line_.SlavePath(); }
    const PseudoTerminal& Line() const { return line_; }
    // What the line carried up to the end of the stream, once the device has seen the
    // terminator or given up; what came after the program let the line go is not its own.
    std::string Received() {
        if (thread_.joinable()) thread_.join();
        const size_t end = received_.find("\n" + kTerminator);
        return end == std::string::npos ? received_
                                        : received_.substr(0, end + 1 + kTerminator.size());
    }

  private:
    bool SawTerminator() const { return received_.find("\n" + kTerminator) != std::string::npos; }

    void Serve() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        size_t flooded = 0;
        while (!stop_ && std::chrono::steady_clock::now() < deadline && !SawTerminator()) {
            // The first byte tells the device that the transfer has begun.
            const bool flooding = !received_.empty() && flooded < flood_.size();
            pollfd pfd{line_.Master(), static_cast<short>(flooding ? POLLOUT : POLLIN), 0};
            if (::poll(&pfd, 1, 10) <= 0) continue;
            if (flooding) {
                const ssize_t put =
                    ::write(line_.Master(), flood_.data() + flooded, flood_.size() - flooded);
                if (put > 0) flooded += static_cast<size_t>(put);
                continue;
            }
            char buffer[4096];
            const size_t room = received_.empty() ? 1 : sizeof buffer;
            const ssize_t got = ::read(line_.Master(), buffer, room);
            if (got <= 0) continue;
            for (ssize_t i = 0; i < got; ++i) {
                received_ += buffer[i];
                if (buffer[i] == '\n') Answer(deadline);
            }
        }
    }

    // The whole answer, also when the program has not yet read the flood before it.
    void Answer(std::chrono::steady_clock::time_point deadline) {
        size_t put = 0;
        while (put < answer_.size() && !stop_ && std::chrono::steady_clock::now() < deadline) {
            pollfd pfd{line_.Master(), POLLOUT, 0};
            if (::poll(&pfd, 1, 10) <= 0) continue;
            const ssize_t wrote =
                ::write(line_.Master(), answer_.data() + put, answer_.size() - put);
            if (wrote > 0) put += static_cast<size_t>(wrote);
        }
    }

    PseudoTerminal line_;
    std::string flood_;
    std::string answer_;
    std::string received_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace testing_support
