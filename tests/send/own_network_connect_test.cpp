// SPDX-License-Identifier: GPL-3.0-or-later
// Connects in a network and a hosts file of the test's own. A host name with several
// addresses: the program tries each address in turn, reaches the device at one that is not
// the first, and when none answers names the address that failed. A firewall that refuses
// the connection with an ICMP message is named as the refusal it is, not as a missing route.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/posix/unique_fd.h"
#include "send/s_records.h"
#include "send/send_process.h"
#include "support/expected_stream.h"
#include "support/temp_dir.h"

namespace {

using platform::UniqueFd;

// The name is resolved through the hosts file that InOwnNetwork lays over the system's, so look it
// up only inside the body.
constexpr char kHost[] = "flasher";

// Runs body in a child with a network and a mount namespace of its own, its loopback up and
// hosts laid over /etc/hosts; returns what body returns ("" for success), or why the child
// could not be made.
std::string InOwnNetwork(const std::string& hosts, const std::function<std::string()>& body) {
    // Carries the child's text to the parent. Close-on-exec keeps the write end out of programs
    // the body starts; one that held it open would delay the end of file the parent waits for.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return "pipe failed";
    // The child works on a copy of the test's memory, so a failed EXPECT there would not reach the
    // parent's results. That is why a body returns text. Leaving through _exit also keeps the
    // fixture's destructors from running in the child.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        std::string said;
        // Needs the right to create namespaces; without it the reason is returned and the test
        // fails. Of the mounts that follow, the private one must come first, or the bind over
        // /etc/hosts could spread to the system outside.
        if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) {
            said = std::string("unshare: ") + std::strerror(errno);
        } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                   ::mount(hosts.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0) {
            said = std::string("mount: ") + std::strerror(errno);
        } else {
            // The ioctl only needs some socket as a handle; nothing is sent on it.
            const UniqueFd any(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
            // A new network namespace starts with its loopback down, and no 127.x address could be
            // reached until it is up.
            ifreq loopback{};
            std::strcpy(loopback.ifr_name, "lo");
            loopback.ifr_flags = IFF_UP | IFF_LOOPBACK | IFF_RUNNING;
            said = ::ioctl(any.Get(), SIOCSIFFLAGS, &loopback) == 0 ? body() : "lo stays down";
        }
        (void)!::write(report[1], said.data(), said.size());
        ::_exit(said.empty() ? 0 : 1);
    }
    ::close(report[1]);
    // The parent's copy of the write end is closed by now, so read reports the end once the child
    // is gone.
    std::string said;
    char buffer[4096];
    // One limit for the child's whole run, not for each read.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        pollfd readable{report[0], POLLIN, 0};
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            // Added to what has arrived so far, so the result is not empty and the test fails. The
            // killed child is still reaped after the loop.
            said += "the child did not end";
            break;
        }
        // Waits in steps of 100 ms so that the deadline is checked even while the child writes
        // nothing.
        if (::poll(&readable, 1, 100) <= 0) continue;
        const ssize_t got = ::read(report[0], buffer, sizeof buffer);
        if (got <= 0) break;
        said.append(buffer, static_cast<size_t>(got));
    }
    ::close(report[0]);
    ::waitpid(child, nullptr, 0);
    return said;
}

// The host's addresses in the order the name service gives them.
std::vector<std::string> AddressesOf(const char* host) {
    // Asking for stream sockets gives one entry per address. Without it, glibc lists each address
    // once per socket type, and the tests' check for two addresses would fail.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::vector<std::string> addresses;
    // A failed lookup gives an empty list, which the tests report as a name with 0 addresses.
    if (::getaddrinfo(host, nullptr, &hints, &found) != 0) return addresses;
    for (const addrinfo* answer = found; answer != nullptr; answer = answer->ai_next) {
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(answer->ai_addr)->sin_addr, text,
                    sizeof text);
        addresses.push_back(text);
    }
    ::freeaddrinfo(found);
    return addresses;
}

// Binds to the one address given, not to all of them, so that the host's other address goes on
// refusing. Gives an empty UniqueFd if the address or port cannot be taken.
UniqueFd ListenOn(const std::string& address, std::uint16_t port) {
    UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    ::inet_pton(AF_INET, address.c_str(), &where.sin_addr);
    // The kernel completes up to a few connections by itself while they wait to be accepted. The
    // sender can therefore connect and finish while the test is still waiting in RunSend.
    if (::bind(listener.Get(), reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        ::listen(listener.Get(), 4) != 0)
        return UniqueFd();
    return listener;
}

// What an accepted connection delivered until the sender closed it.
std::string ReceivedOn(int listener) {
    // Called after the sender has ended, so its connection is already queued and no waiting is
    // needed; none there gives an empty string.
    pollfd waiting{listener, POLLIN, 0};
    if (::poll(&waiting, 1, 0) <= 0) return "";
    const UniqueFd connection(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
    std::string received;
    char buffer[65536];
    for (;;) {
        // Takes what the kernel has already buffered and stops at the end or when nothing is left.
        // Nobody reads during the transfer, so the stream has to fit the socket buffers; file_ is
        // small enough for that.
        const ssize_t got = ::recv(connection.Get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (got <= 0) break;
        received.append(buffer, static_cast<size_t>(got));
    }
    return received;
}

class OwnNetworkConnect : public testing::Test {
  protected:
    testing_support::TempDir dir_;
    const std::string file_ = testing_support::SRecordFile(50);
    const std::string source_ = dir_.Write("main.hex", file_);
    const std::string hosts_ =
        dir_.Write("hosts", std::string("127.0.0.1\tlocalhost\n127.0.0.2\t") + kHost +
                                "\n127.0.0.3\t" + kHost + "\n");
};

TEST_F(OwnNetworkConnect, TheDeviceIsReachedAtTheAddressAfterOneThatRefuses) {
    const std::string said = InOwnNetwork(hosts_, [&]() -> std::string {
        const std::vector<std::string> addresses = AddressesOf(kHost);
        if (addresses.size() != 2) return "the name has " + std::to_string(addresses.size());
        // RunSend gets no --port below, so 666 has to be the port the program uses by itself.
        const UniqueFd listener = ListenOn(addresses[1], 666);
        if (!listener) return "cannot listen on " + addresses[1];
        const auto outcome = testing_support::RunSend({"-q", source_, kHost});
        if (outcome.status != 0)
            return "exit " + std::to_string(outcome.status) + ": " + outcome.err;
        if (ReceivedOn(listener.Get()) != testing_support::FlashStream(file_))
            return "the device at " + addresses[1] + " did not get the stream";
        return "";
    });
    EXPECT_EQ(said, "");
}

TEST_F(OwnNetworkConnect, WhenNoneAnswersTheFailureNamesTheAddressThatFailed) {
    const std::string said = InOwnNetwork(hosts_, [&]() -> std::string {
        const std::vector<std::string> addresses = AddressesOf(kHost);
        if (addresses.size() != 2) return "the name has " + std::to_string(addresses.size());
        // Nothing listens in the new network, so both addresses refuse.
        const auto outcome = testing_support::RunSend({"-q", source_, kHost});
        if (outcome.status != 1)
            return "exit " + std::to_string(outcome.status) + ": " + outcome.err;
        const std::string named = std::string(kHost) + " (" + addresses[1] + ") port 666";
        if (outcome.err.find(named) == std::string::npos ||
            outcome.err.find("refused") == std::string::npos)
            return "no \"" + named + "\" refused in: " + outcome.err;
        return "";
    });
    EXPECT_EQ(said, "");
}

TEST_F(OwnNetworkConnect, AFirewallsRefusalIsToldAsARefusalNotAsAMissingRoute) {
    // Each answer gets a child and a network of its own, so the rule of one round is gone before
    // the next. Linux reports the first two to a connecting program as "No route to host", the
    // wording that must not reach the user.
    for (const char* answer : {"admin-prohibited", "host-prohibited", "prot-unreachable"}) {
        const std::string said = InOwnNetwork(hosts_, [&]() -> std::string {
            // The command passes through a shell, so the chain's braces and semicolon are in
            // single quotes.
            const std::string rules =
                std::string(
                    "nft add table inet lab && nft add chain inet lab in "
                    "'{ type filter hook input priority 0; }' && nft add rule inet lab "
                    "in tcp dport 666 reject with icmp type ") +
                answer;
            // Also fails when nft is not installed; the returned text shows the whole command.
            if (std::system(rules.c_str()) != 0) return "nft refused: " + rules;
            const auto outcome = testing_support::RunSend({"-q", source_, "127.0.0.1"});
            if (outcome.status != 1) return "exit " + std::to_string(outcome.status);
            // Both halves matter: the refusal has to be named, and a missing route must not be
            // mentioned beside it.
            if (outcome.err.find("refused by the device or by a firewall") == std::string::npos ||
                outcome.err.find("no route") != std::string::npos)
                return outcome.err;
            return "";
        });
        EXPECT_EQ(said, "") << answer;
    }
}

}  // namespace
