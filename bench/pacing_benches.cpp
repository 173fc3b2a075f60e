#include "bench/pacing_benches.h"

#include <sys/socket.h>

#include <chrono>
#include <stdexcept>
#include <vector>

#include "bench/answering_device.h"
#include "bench/child_run.h"
#include "bench/floor_writers.h"
#include "bench/pty_drain.h"
#include "bench/transfer_check.h"

namespace bench {

namespace {

constexpr std::chrono::milliseconds kRunBound{120'000};
constexpr std::chrono::milliseconds kArrivalBound{60'000};

// The stream cut after every line end, as the device answers it: one piece a record.
std::vector<std::string> Records(const std::string& stream) {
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

void AwaitOk(int fd) {
    std::string answer;
    char buffer[256];
    while (answer.find("OK") == std::string::npos) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) throw std::runtime_error("the answering device went away");
        answer.append(buffer, static_cast<std::size_t>(got));
    }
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

}  // namespace

PacedTiming TimePacedLines(const std::string& sendProgram, const BenchSource& source,
                           int lineDelayMs, int repeats) {
    PtyDrain line;
    const std::string target = line.SlavePath() + ":";
    const auto run = [&](const std::vector<std::string>& argv) {
        line.Expect(source.framed.Bytes());
        RunChild(argv, kRunBound);
        RequireDelivered(line.WaitForDelivery(kArrivalBound), "brindlecast-send to a pty");
    };
    PacedTiming timing;
    timing.pacedSeconds = TimeMedian(repeats, [&] {
        run({sendProgram, "--line-delay", std::to_string(lineDelayMs), source.path, target});
    });
    timing.unpacedSeconds = TimeMedian(repeats, [&] { run({sendProgram, source.path, target}); });
    timing.delaySeconds =
        static_cast<double>(Records(source.framed.Bytes()).size()) * lineDelayMs / 1000.0;
    return timing;
}

PairedTiming TimeExpectRoundTrip(const std::string& sendProgram, const BenchSource& source,
                                 int repeats) {
    AnsweringDevice device;
    const std::vector<std::string> records = Records(source.framed.Bytes());
    const std::string port = std::to_string(device.Port());
    return TimePaired(
        repeats,
        [&] {
            RunChild({sendProgram, "--expect", "OK", "--port", port, source.path, "127.0.0.1"},
                     kRunBound);
        },
        [&] { SendRecordsAwaitingAnswers(device.Port(), records); });
}

}  // namespace bench
