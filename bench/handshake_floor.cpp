// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/handshake_floor.h"

#include <sys/socket.h>

#include <stdexcept>

#include "bench/floor_writers.h"

namespace bench {

namespace {

void AwaitOk(int fd) {
    std::string answer;
    char buffer[256];
    while (answer.find("OK") == std::string::npos) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) throw std::runtime_error("the answering device went away");
        answer.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace

// The stream cut after every line end, as the device answers it: one piece a record.
std::vector<std::string> StreamRecords(const std::string& stream) {
    std::vector<std::string> records;
    std::size_t start = 0;
    while (start < stream.size()) {
        std::size_t end = stream.find('\n', start);
        end = end == std::string::npos ? stream.size() : end + 1;
        records.push_back(stream.substr(start, end - start));
        start = end;
    }
    // The terminator's zero byte follows its line end: it goes with it.
    if (records.size() > 1 && records.back().find('\n') == std::string::npos) {
        records[records.size() - 2] += records.back();
        records.pop_back();
    }
    return records;
}

void SendRecordsAwaitingAnswers(std::uint16_t port, const std::vector<std::string>& records) {
    const platform::UniqueFd fd = ConnectLoopback(port);
    for (const std::string& record : records) {
        if (::send(fd.Get(), record.data(), record.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(record.size()))
            throw std::runtime_error("the floor's send failed");
        AwaitOk(fd.Get());
    }
    ::shutdown(fd.Get(), SHUT_WR);
}

}  // namespace bench
