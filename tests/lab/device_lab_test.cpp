// SPDX-License-Identifier: GPL-3.0-or-later
// The lab itself: the links it lays are shaped as asked, its devices answer to their names,
// and nothing it made outlives it, however it ends.
#include "lab/device_lab.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "lab/child_process.h"
#include "lab/stale_lab_sweep.h"
#include "platform/posix/unique_fd.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Lab namespaces, hosts directories and working directories of the process pid.
std::vector<std::string> LabObjectsOf(pid_t pid) {
    // The trailing dash keeps one pid from matching another that starts with the same digits: for
    // pid 12 the prefix ends in "12-", which a name ending in "123-1-hub" does not contain at its
    // start.
    const std::string prefix = lab::kLabPrefix + std::to_string(pid) + "-";
    std::vector<std::string> found;
    for (const fs::path& directory :
         {fs::path("/run/netns"), fs::path("/etc/netns"), fs::temp_directory_path()}) {
        // With an error code, a directory that does not exist gives an empty range instead of an
        // exception, so a machine without /etc/netns counts as having no objects there.
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(directory, error))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                found.push_back(entry.path().string());
    }
    return found;
}

// The entries of /proc that are processes.
std::vector<fs::path> Processes() {
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Finding no character outside the digits means the whole name is a number, that is, a
        // pid; entries such as "self" or "meminfo" fall out here.
        if (name.find_first_not_of("0123456789") == std::string::npos)
            found.push_back(entry.path());
    }
    return found;
}

// Processes whose command line mentions text (or starts with it, for atStart).
std::vector<std::string> ProcessesMentioning(const std::string& text, bool atStart = false) {
    std::vector<std::string> found;
    for (const fs::path& process : Processes()) {
        // A process may end between the listing and this open. The stream then yields an empty
        // line, in which a non-empty text is not found.
        std::ifstream in(process / "cmdline", std::ios::binary);
        std::string line(std::istreambuf_iterator<char>(in), {});
        // The kernel separates the arguments with NUL bytes. Turned into spaces, the two arguments
        // "sleep" and "29.5" can be found as the one text "sleep 29.5".
        std::replace(line.begin(), line.end(), '\0', ' ');
        const std::size_t at = line.find(text);
        if (at != std::string::npos && (!atStart || at == 0) &&
            std::stoi(process.filename().string()) != ::getpid())
            found.push_back(process.filename().string() + ": " + line);
    }
    return found;
}

// Reads the parent's pid from each /proc entry's stat. A child that has ended but was not waited
// for still has such an entry, so it is counted too.
std::vector<pid_t> ChildrenOfThisProcess() {
    std::vector<pid_t> children;
    for (const fs::path& process : Processes()) {
        std::ifstream in(process / "stat");
        std::string stat(std::istreambuf_iterator<char>(in), {});
        // The program's name stands in parentheses and may itself hold spaces or a closing
        // parenthesis, so parsing starts after the last one. From "17 (a) b) S 5 ..." the rest is
        // " S 5 ...", which gives state S and parent 5.
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 &&
            parent == ::getpid())
            children.push_back(std::stoi(process.filename().string()));
    }
    return children;
}

// Polls the condition every 10 ms until it holds or the bound has passed. The condition is tested
// before the clock, so it runs at least once, even with a bound of zero.
template <class Condition>
bool Eventually(Condition condition, std::chrono::milliseconds bound) {
    const auto deadline = Clock::now() + bound;
    while (!condition()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The time a refused connect takes: one round trip over the link.
std::chrono::microseconds RefusedConnectTime(const std::string& address) {
    platform::UniqueFd probe(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    // The measurement needs a port on which nothing listens at the peer, because it is the refusal
    // that ends the connect after one round trip.
    peer.sin_port = htons(9);
    ::inet_pton(AF_INET, address.c_str(), &peer.sin_addr);
    const auto start = Clock::now();
    const int result = ::connect(probe.Get(), reinterpret_cast<sockaddr*>(&peer), sizeof peer);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    // Any other outcome, a successful connect included, becomes the largest duration. It sorts
    // last and counts against the upper bounds instead of passing for a quick answer.
    return result != 0 && errno == ECONNREFUSED ? took : std::chrono::microseconds::max();
}

TEST(DeviceLab, ADelayedLinkDelaysBothWaysAndAPlainOneDoesNot) {
    lab::DeviceLab lab;
    lab::DeviceSpec delayed;
    delayed.link = {25ms, 5ms, 0};
    const std::vector<lab::Device*> devices = lab.AddDevices({delayed, lab::DeviceSpec{}});
    const auto [slow, fast] = lab.InSender(
        [&] {
            std::vector<std::chrono::microseconds> slow, fast;
            // Taking the two links in turn spreads a busy spell of the machine over both samples.
            for (int i = 0; i < 5; ++i) {
                slow.push_back(RefusedConnectTime(devices[0]->Address()));
                fast.push_back(RefusedConnectTime(devices[1]->Address()));
            }
            // Once sorted, the front is the quickest of the five probes and index 2 is their
            // median. The lower bound is checked on the quickest, since no probe may beat the
            // delay.
            std::sort(slow.begin(), slow.end());
            std::sort(fast.begin(), fast.end());
            return std::make_pair(slow, fast);
        },
        20s);
    // 25 ± 5 ms each way: never under 40 ms there and back.
    EXPECT_GE(slow.front(), 40ms);
    // The median lets two of the five probes be late or fail. At most 30 ms each way makes 60 ms,
    // which leaves 140 ms for scheduling.
    EXPECT_LT(slow[2], 200ms);
    EXPECT_LT(fast[2], 25ms);
}

TEST(DeviceLab, DevicesAnswerToTheirNamesInTheSendersNamespaceOnly) {
    lab::DeviceLab lab;
    lab::DeviceSpec named;
    named.name = "flasher";
    const lab::Device& device = lab.AddDevice(named);
    const lab::CommandResult inside = lab.RunInSender({"getent", "hosts", "flasher"}, 10s);
    ASSERT_TRUE(inside.Succeeded()) << inside.Ending() << inside.errors;
    // getent prints the address first, then blanks and the names, so the text before the first
    // space or tab is the address.
    EXPECT_EQ(inside.output.substr(0, inside.output.find_first_of(" \t")), device.Address());
    lab::Launch outside;
    outside.argv = {"getent", "hosts", "flasher"};
    EXPECT_FALSE(lab::RunCommand(outside, 10s).Succeeded());
}

TEST(DeviceLab, LeavesNothingBehindWhenDestroyed) {
    // Declared outside the block because the name is still needed for the search after the lab has
    // been destroyed.
    std::string directory;
    {
        lab::DeviceLab lab;
        lab::DeviceSpec delayed;
        delayed.link = {10ms, 0ms, 1.0};
        lab.AddDevices({delayed, lab::DeviceSpec{}});
        directory = lab.Directory();
        // These two checks show that the searches do find a living lab's objects and processes.
        // Without them, the empty results after the block would prove nothing.
        EXPECT_FALSE(LabObjectsOf(::getpid()).empty());
        EXPECT_FALSE(ProcessesMentioning(directory).empty());
    }
    EXPECT_EQ(LabObjectsOf(::getpid()), std::vector<std::string>{});
    EXPECT_EQ(ProcessesMentioning(directory), std::vector<std::string>{});
    // Counts children of the whole test process, so a child that any earlier test left running or
    // unreaped would fail this as well.
    EXPECT_EQ(ChildrenOfThisProcess(), std::vector<pid_t>{});
}

// A lab that is killed outright runs no destructor: its reaper clears up instead.
TEST(DeviceLab, AKilledLabIsClearedByItsReaper) {
    lab::Launch launch;
    // What follows "--" is the command run in the lab. Its odd duration serves as the mark by
    // which the process is found below.
    launch.argv = {
        BRINDLECAST_LAB_PROGRAM, "--devices", "2", "--delay", "10", "--", "sleep", "29.5"};
    lab::ChildProcess program(launch);
    const pid_t pid = program.Pid();
    const std::string hosts =
        "/etc/netns/" + std::string(lab::kLabPrefix) + std::to_string(pid) + "-1-sender/hosts";
    // The kill waits until the second device's name is in the hosts file, so that there is a lab
    // to clear up.
    ASSERT_TRUE(Eventually(
        [&] {
            std::ifstream in(hosts);
            return std::string(std::istreambuf_iterator<char>(in), {}).find("device2") !=
                   std::string::npos;
        },
        20s));
    // The lab program's own command line also contains "sleep 29.5", after the "--". Only a match
    // at the start shows that the command itself is running.
    ASSERT_TRUE(Eventually([&] { return !ProcessesMentioning("sleep 29.5", true).empty(); }, 10s));
    ::kill(pid, SIGKILL);
    program.WaitFor(5s);

    // The clearing goes on after the killed program has been waited for, so its result is polled
    // for rather than checked once.
    EXPECT_TRUE(Eventually([&] { return LabObjectsOf(pid).empty(); }, 10s))
        << ::testing::PrintToString(LabObjectsOf(pid));
    const std::string labFiles = std::string(lab::kLabPrefix) + std::to_string(pid) + "-";
    EXPECT_TRUE(Eventually([&] { return ProcessesMentioning(labFiles).empty(); }, 10s))
        << ::testing::PrintToString(ProcessesMentioning(labFiles));
    EXPECT_TRUE(Eventually([&] { return ProcessesMentioning("sleep 29.5", true).empty(); }, 10s));
}

TEST(DeviceLab, SweepsWhatALabOfAProcessThatIsGoneLeftBehind) {
    lab::Launch ended;
    ended.argv = {"true"};
    lab::ChildProcess process(ended);
    const pid_t gone = process.Pid();
    // Once the wait has succeeded the process is reaped, and its pid can stand for a lab whose
    // owner is gone.
    ASSERT_TRUE(process.WaitFor(5s));
    const std::string name = lab::kLabPrefix + std::to_string(gone) + "-1-hub";
    lab::Launch add;
    add.argv = {"ip", "netns", "add", name};
    // A lab of a test running beside this one sweeps a gone process's objects too, and may
    // remove the namespace while it is being made: then it is made again.
    lab::CommandResult added = lab::RunCommand(add, 10s);
    // One attempt before the loop and up to four in it make five at most.
    for (int attempt = 1; attempt < 5 && !added.Succeeded(); ++attempt)
        added = lab::RunCommand(add, 10s);
    ASSERT_TRUE(added.Succeeded()) << added.Ending() << ": " << added.errors;
    // With the namespace above, these two directories put one leftover in each of the three places
    // that LabObjectsOf searches.
    fs::create_directories("/etc/netns/" + name);
    fs::create_directories(fs::temp_directory_path() / (name + "files"));
    // Such a lab may sweep them first: either way, a new lab leaves nothing of a process
    // that is gone.

    lab::DeviceLab lab;
    EXPECT_EQ(LabObjectsOf(gone), std::vector<std::string>{});
}

}  // namespace
