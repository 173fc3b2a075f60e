// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/device_session.h"

#include <fcntl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "lab/stream_checker.h"
#include "platform/sha256.h"

namespace lab {

namespace {

using End = DeviceBehaviour::End;

// Readings of the steady clock can be compared with one another, but they are not a time of day.
std::int64_t SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Sends the whole answer, going on after a partial send. MSG_NOSIGNAL turns a write to a closed
// peer into an error return instead of a SIGPIPE that would end the process.
void SendAnswer(int connection, const std::string& answer) {
    std::size_t sent = 0;
    while (sent < answer.size()) {
        const ssize_t done =
            ::send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (done < 0 && errno == EINTR) continue;
        // A sender that went away shows in the next receive; the answer is lost either way.
        if (done <= 0) return;
        sent += static_cast<std::size_t>(done);
    }
}

// An empty path gives an empty descriptor, which the caller tests before writing. O_TRUNC drops
// the bytes of the connection before.
platform::UniqueFd OpenReceivedFile(const std::string& path) {
    if (path.empty()) return {};
    platform::UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!file) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    return file;
}

// Advances past each partial write until all bytes are in the file. An error other than an
// interruption is thrown and ends the serving of the connection.
void WriteReceived(int file, const char* bytes, std::size_t count, const std::string& path) {
    while (count > 0) {
        const ssize_t written = ::write(file, bytes, count);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0)
            throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

// With lingering on and a time of zero, closing drops unsent data and sends a reset instead of the
// orderly end of stream.
void Reset(platform::UniqueFd& connection) {
    const linger abort{1, 0};
    ::setsockopt(connection.Get(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    connection.Reset();
}

}  // namespace

// Receives until the byte limit, the terminator, the peer's end or an error. Each chunk goes to
// the file, the hash and the checker, and the verdict is filled from them after the loop.
ServedConnection ServeConnection(platform::UniqueFd connection, int number, const std::string& peer,
                                 const DeviceBehaviour& behaviour) {
    const bool limited = behaviour.end == End::StopReadingAt || behaviour.end == End::ResetAt;
    const std::uint64_t limit = limited ? behaviour.atByte : UINT64_MAX;
    const platform::UniqueFd received = OpenReceivedFile(behaviour.receivedPath);
    // The callback uses the connection by reference while the checker is being fed, so the
    // connection may be moved or reset only after the checker has finished.
    StreamChecker checker([&] {
        if (!behaviour.answer.empty()) SendAnswer(connection.Get(), behaviour.answer);
    });
    platform::Sha256 hash;
    Verdict verdict;
    verdict.connection = number;
    verdict.peer = peer;

    char buffer[64 * 1024];
    for (;;) {
        // Tested before receiving, so a limit of 0 ends the session without reading a byte.
        if (checker.Bytes() == limit) {
            verdict.ending = behaviour.end == End::ResetAt ? "reset" : "stopped reading";
            break;
        }
        // Never asks for more than is left. With a limit of 100 and 60 bytes in, the next receive
        // asks for 40, and what follows stays unread in the socket.
        const std::size_t room = static_cast<std::size_t>(
            std::min<std::uint64_t>(sizeof buffer, limit - checker.Bytes()));
        const ssize_t got = ::recv(connection.Get(), buffer, room, 0);
        if (got < 0 && errno == EINTR) continue;
        // The room is never zero here, because the limit was tested above, so a result of zero can
        // only mean that the peer has closed its side.
        if (got == 0) {
            verdict.ending = behaviour.end == End::Hold ? "held open" : "peer closed";
            break;
        }
        if (got < 0) {
            verdict.ending = errno == ECONNRESET
                                 ? "peer reset"
                                 : std::string("receive failed: ") + std::strerror(errno);
            break;
        }
        const auto count = static_cast<std::size_t>(got);
        if (received) WriteReceived(received.Get(), buffer, count, behaviour.receivedPath);
        hash.Update(buffer, count);
        // Comparing the state before and after the chunk stamps the time once, for the chunk that
        // completes the terminator; later chunks leave it alone.
        const bool wasTerminated = checker.Terminated();
        checker.Feed(buffer, count);
        if (checker.Terminated() && !wasTerminated) {
            verdict.terminatorAtNs = SteadyNowNs();
            if (behaviour.end == End::CloseAfterTerminator) {
                verdict.ending = "closed after the terminator";
                break;
            }
        }
    }

    checker.Finish();
    verdict.kind = KindName(checker.StreamKind());
    verdict.bytes = checker.Bytes();
    verdict.dataLines = checker.DataLines();
    verdict.sha256 = hash.HexDigest();
    verdict.terminated = checker.Terminated();
    verdict.problem = checker.Problem();

    ServedConnection served;
    // The ending's text decides what becomes of the connection, so these strings must match those
    // set in the loop. With any other ending the connection stays in the parameter and closes as
    // the call ends.
    if (verdict.ending == "reset") {
        Reset(connection);
    } else if (verdict.ending == "held open" || verdict.ending == "stopped reading") {
        served.held = std::move(connection);
    }
    verdict.endedAtNs = SteadyNowNs();
    served.verdict = std::move(verdict);
    return served;
}

}  // namespace lab
