// SPDX-License-Identifier: GPL-3.0-or-later
// A simulated networked device: it listens on the download port, takes one connection after
// another, checks the framing of what it receives, keeps the bytes and writes its verdict.
// The lab starts one in each device's network namespace; it can be run by hand as well.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "lab/device_session.h"
#include "platform/posix/unique_fd.h"

namespace {

using lab::DeviceBehaviour;
using platform::UniqueFd;

// Zero means no fixed value for three of these: the kernel picks the port, the receive buffer
// keeps the system's size, and connections are served without end. A negative readyFd means that
// nobody waits for the ready line.
struct Options {
    std::string bind = "0.0.0.0";
    int port = 666;
    DeviceBehaviour behaviour;
    std::string verdictPath;
    int receiveBuffer = 0;
    int connections = 0;
    int readyFd = -1;
};

// Reads errno, so it fits only directly after a system call that sets it on failure.
[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// \r, \n, \t, \0 and \\ in an answer given on the command line.
std::string Unescape(const std::string& text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            result += text[i];
            continue;
        }
        // Takes the escaped character along with the backslash, so it is not looked at again: two
        // backslashes and an n give one backslash and an n, not a line feed.
        const char next = text[++i];
        switch (next) {
            case 'r':
                result += '\r';
                break;
            case 'n':
                result += '\n';
                break;
            case 't':
                result += '\t';
                break;
            case '0':
                // Appends a real NUL byte, which the string counts in its size, so it is sent like
                // any other byte.
                result += '\0';
                break;
            // Covers the escaped backslash, and any other character simply loses its backslash: \x
            // gives x.
            default:
                result += next;
        }
    }
    return result;
}

// Returns the listening socket and sets port to the one really bound, which differs from the
// option when that is 0.
UniqueFd Listen(const Options& options, std::uint16_t& port) {
    UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener) Fail("socket");
    // Lets a device started again bind its port while connections of the one before are still in
    // TIME_WAIT.
    const int on = 1;
    ::setsockopt(listener.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Set before listening because accepted sockets take their buffer size from the listener, and
    // the window scale is settled during the handshake, before accept returns.
    if (options.receiveBuffer > 0 &&
        ::setsockopt(listener.Get(), SOL_SOCKET, SO_RCVBUF, &options.receiveBuffer,
                     sizeof options.receiveBuffer) != 0)
        Fail("SO_RCVBUF");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(options.port));
    // inet_pton returns 0 for malformed text without setting errno, so this throws its own message
    // instead of going through Fail.
    if (::inet_pton(AF_INET, options.bind.c_str(), &address.sin_addr) != 1)
        throw std::runtime_error("not an IPv4 address: " + options.bind);
    if (::bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        Fail("bind " + options.bind + ":" + std::to_string(options.port));
    // Connections are served one at a time; those that arrive meanwhile wait in this queue.
    if (::listen(listener.Get(), 16) != 0) Fail("listen");
    // Reads the address back from the kernel, since only it knows the port chosen for a request of
    // 0.
    socklen_t length = sizeof address;
    ::getsockname(listener.Get(), reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return listener;
}

std::string PeerText(const sockaddr_in& peer) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(peer.sin_port));
}

// Tells whoever started the device that it is listening, and on which port.
void AnnounceReady(int readyFd, std::uint16_t port) {
    std::printf("listening on port %u\n", port);
    // Output to a file or pipe is buffered in blocks, so without the flush the line might not
    // appear while the device is serving.
    std::fflush(stdout);
    if (readyFd < 0) return;
    // Written only after listen has succeeded, so whoever reads this line can connect at once.
    // Closing the descriptor afterwards ends the message for the reader.
    const std::string line = "ready " + std::to_string(port) + "\n";
    if (::write(readyFd, line.data(), line.size()) < 0) Fail("ready descriptor");
    ::close(readyFd);
}

// Takes connections in turn and numbers them from 1. Any failure other than an interrupted or
// aborted accept is thrown to main and ends the device.
int Serve(const Options& options) {
    std::uint16_t port = 0;
    const UniqueFd listener = Listen(options, port);
    AnnounceReady(options.readyFd, port);
    std::vector<UniqueFd> held;
    for (int number = 1; options.connections == 0 || number <= options.connections; ++number) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        UniqueFd connection(
            ::accept4(listener.Get(), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC));
        if (!connection) {
            if (errno == EINTR || errno == ECONNABORTED) {
                // Cancels the loop's increment, so a failed accept uses up neither a number nor
                // one of the connections to serve: 1 goes to 0 and back to 1.
                --number;
                continue;
            }
            Fail("accept");
        }
        // Returns only when the session has ended, and unless the connection comes back in held it
        // is closed by the time the verdict is written.
        lab::ServedConnection served =
            lab::ServeConnection(std::move(connection), number, PeerText(peer), options.behaviour);
        if (!options.verdictPath.empty())
            lab::WriteVerdictFile(options.verdictPath, served.verdict);
        std::printf("%s\n", served.verdict.Summary().c_str());
        std::fflush(stdout);
        // Without a place in this list the descriptor would close at the end of the iteration, and
        // the peer would see a close that the behaviour rules out.
        if (served.held) held.push_back(std::move(served.held));
    }
    // A device that holds its connections keeps them until it is stopped.
    if (!held.empty()) ::pause();
    return 0;
}

}  // namespace

// Parses the options, turns them into one behaviour and serves. An exception from serving becomes
// a message on stderr and exit status 1.
int main(int argc, char** argv) {
    Options options;
    // These three hold raw option values. They reach the behaviour only after parsing, when it is
    // known which options were given.
    std::string answer;
    std::uint64_t stopAt = 0;
    std::uint64_t resetAt = 0;
    CLI::App app{
        "A simulated networked device. It listens on the download port, receives one "
        "connection after another, checks the framing of each stream (the FLASH or ALTERA "
        "header, the S0 record for Flash, CR LF lines, the terminator), keeps the bytes and "
        "prints its verdict. By default it closes its side after the terminator."};
    app.add_option("--port", options.port, "TCP port to listen on (0: any free port)")
        ->capture_default_str()
        ->check(CLI::Range(0, 65535));
    app.add_option("--bind", options.bind, "IPv4 address to listen on")->capture_default_str();
    app.add_option("--received", options.behaviour.receivedPath,
                   "file that gets the bytes of each connection, rewritten every time");
    app.add_option("--verdict", options.verdictPath,
                   "file that gets the verdict of each connection as JSON, rewritten every time");
    auto* hold = app.add_flag("--hold", "read to the sender's close, then never close");
    auto* stop = app.add_option("--stop-reading-at", stopAt,
                                "read this many bytes, then stop reading and hold the connection");
    auto* reset =
        app.add_option("--reset-at", resetAt, "read this many bytes, then reset the connection");
    // With each pair excluded, at most one of the three tests after parsing changes the ending, so
    // their order does not matter.
    hold->excludes(stop)->excludes(reset);
    stop->excludes(reset);
    app.add_option("--answer", answer,
                   "text sent back after the header, each line and the terminator "
                   "(\\r, \\n, \\t, \\0 and \\\\ are understood)");
    app.add_option("--receive-buffer", options.receiveBuffer, "SO_RCVBUF of the connections")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--connections", options.connections,
                   "end after serving this many connections (0: serve until stopped)")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_option("--ready-fd", options.readyFd,
                   "descriptor that gets \"ready PORT\" once listening, then is closed");
    // Returns from main on a bad option and after --help, so what follows sees only values that
    // passed the checks.
    CLI11_PARSE(app, argc, argv);

    if (*hold) options.behaviour.end = DeviceBehaviour::End::Hold;
    // Asks whether the option was given, not whether its value is non-zero, so "--stop-reading-at
    // 0" is honoured.
    if (*stop) {
        options.behaviour.end = DeviceBehaviour::End::StopReadingAt;
        options.behaviour.atByte = stopAt;
    }
    if (*reset) {
        options.behaviour.end = DeviceBehaviour::End::ResetAt;
        options.behaviour.atByte = resetAt;
    }
    options.behaviour.answer = Unescape(answer);
    // With the signal ignored, writing to a ready descriptor or an output whose reader has gone
    // fails with EPIPE instead of killing the device.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        return Serve(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "brindlecast-device: %s\n", error.what());
        return 1;
    }
}
