// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/device_wait.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/blocking_hook.h"
#include "platform/file_error.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace {

using namespace std::chrono_literals;
using platform::DeviceWaitReason;
using platform::FileError;
using platform::FileErrorCause;
using Clock = std::chrono::steady_clock;

// One call of the wait's callback. The tests collect these in order and compare the whole list, so
// a missing, repeated or swapped report fails them.
struct Report {
    std::string path;
    DeviceWaitReason reason;
    bool operator==(const Report& other) const {
        return path == other.path && reason == other.reason;
    }
};

// The reports of the waiting side, passed to the side that plays the device as a byte each
// through a pipe, since the waiting side may be a child process.
class ReportChannel {
  public:
    ReportChannel() {
        // Index 0 is the read end and index 1 the write end. If the constructor throws, the
        // destructor does not run, so nothing is closed that was never opened.
        if (::pipe2(fds_, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    }
    ~ReportChannel() {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    // A copy would close the same two descriptors a second time.
    ReportChannel(const ReportChannel&) = delete;
    ReportChannel& operator=(const ReportChannel&) = delete;

    void Tell() const {
        const char report = 'r';
        // May run in the child process, where a gtest failure would not reach the parent. Aborting
        // ends the process at once instead of leaving the device side to wait for a report that
        // was lost.
        if (::write(fds_[1], &report, 1) != 1) std::abort();
    }
    // Waits, at most limit, for the next report; false when none came.
    bool WaitForReport(std::chrono::milliseconds limit = 10s) const {
        pollfd ready{fds_[0], POLLIN, 0};
        char report = 0;
        // The order matters: read() would block on an empty pipe, so it runs only after poll() has
        // said that there is something to read. A timeout (0) or a poll error (-1) gives false.
        return ::poll(&ready, 1, static_cast<int>(limit.count())) == 1 &&
               ::read(fds_[0], &report, 1) == 1;
    }

  private:
    int fds_[2] = {-1, -1};
};

// Plays the device on a thread of its own: each change once the wait has reported what it
// waits for, so that the wait has seen the device as it was before the change.
class DeviceChanges {
  public:
    // The channel is held by reference and used from the new thread, so it must outlive this
    // object: declare it first. The list of changes is moved into the thread's function, but
    // whatever the changes capture by reference must live as long too.
    DeviceChanges(const ReportChannel& reports, std::vector<std::function<void()>> changes)
        : thread_([&reports, changes = std::move(changes)] {
              for (const auto& change : changes) {
                  // Without a report in time the thread gives up and leaves out the remaining
                  // changes, which keeps the join in the destructor from hanging for ever.
                  if (!reports.WaitForReport()) return;
                  change();
              }
          }) {}
    // A std::thread that is still joinable when destroyed ends the program, so the join is needed
    // even when the test has already failed.
    ~DeviceChanges() { thread_.join(); }

  private:
    std::thread thread_;
};

void MakeFile(const std::string& path, mode_t mode) {
    // The temporary stream creates the file and closes it at the end of the statement. The mode is
    // set afterwards because the one given at creation depends on the umask.
    std::ofstream(path).put('\0');
    ::chmod(path.c_str(), mode);
}

TEST(DeviceWait, ReturnsOnceTheNodeAppearsAndSaysItWaitedForThat) {
    testing_support::TempDir dir;
    const std::string node = dir.File("ttyUSB0");
    std::vector<Report> reports;
    const ReportChannel channel;
    // Nothing changes yet: the thread sleeps until the callback below tells the channel that the
    // wait has begun.
    const DeviceChanges appear(channel, {[&] { MakeFile(node, 0666); }});
    platform::WaitForDevice(node, 10s, [&](const std::string& path, DeviceWaitReason reason) {
        // Recorded before Tell(), so the report is in the list before the device can change.
        reports.push_back({path, reason});
        channel.Tell();
    });
    EXPECT_TRUE(std::filesystem::exists(node)) << "the wait ended before the node appeared";
    EXPECT_EQ(reports, (std::vector<Report>{{node, DeviceWaitReason::Appear}}));
}

TEST(DeviceWait, ANodeThatMayAlreadyBeOpenedIsNotWaitedFor) {
    testing_support::TempDir dir;
    const std::string node = dir.Write("ttyS0", "");
    bool reported = false;
    // With a limit of 0 ms there is no time to wait, so returning without an exception shows that
    // the node was accepted at the first look.
    platform::WaitForDevice(node, 0ms,
                            [&](const std::string&, DeviceWaitReason) { reported = true; });
    EXPECT_FALSE(reported);
}

// Root may write anything, so the waiting user is an unprivileged child; the node appears
// without access for it and is given access a moment later, as udev does.
TEST(DeviceWait, WaitsForANewNodeToBecomeWritableForAUserWithout) {
    testing_support::TempDir dir;
    // The child runs as another user and has to get through this directory to reach the node.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    const std::string node = dir.File("ttyUSB0");
    const ReportChannel channel;
    // Two reports drive two changes: Appear creates the node with mode 0600, which the child may
    // not write, and BecomeAccessible then opens it to everybody.
    const DeviceChanges appearThenPermit(
        channel, {[&] { MakeFile(node, 0600); }, [&] { ::chmod(node.c_str(), 0666); }});
    const int status = testing_support::RunUnprivileged([&] {
        // The list lives in the child's memory, so it is compared there and only 0 or 1 comes back
        // as the status; the device thread in the parent learns of each report through the pipe.
        std::vector<Report> reports;
        platform::WaitForDevice(node, 10s, [&](const std::string& path, DeviceWaitReason reason) {
            reports.push_back({path, reason});
            channel.Tell();
        });
        const std::vector<Report> expected = {{node, DeviceWaitReason::Appear},
                                              {node, DeviceWaitReason::BecomeAccessible}};
        return reports == expected ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}

TEST(DeviceWait, TheBoundEndsTheWaitWithWhatNeverHappened) {
    testing_support::TempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    const std::string absent = dir.File("ttyUSB9");
    const std::string locked = dir.File("ttyS0");
    // Exists from the start but belongs to the parent's user, so for the child the wait is about
    // access and not about appearing.
    MakeFile(locked, 0600);
    struct Case {
        std::string path;
        FileErrorCause cause;
        std::string description;
    };
    // The limit of 300 ms passed below is the "0.3 seconds" in both texts.
    const Case cases[] = {
        {absent, FileErrorCause::FileNotFound,
         "\"" + absent + "\" was not found.\nIt did not appear within 0.3 seconds."},
        {locked, FileErrorCause::AccessDenied,
         "Access to \"" + locked +
             "\" was denied.\nIt did not become writable within 0.3 seconds."},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.path);
        // The checks run in the child, so each failure has its own status: 1 for no exception, 2
        // for the time, 3 for the cause and 4 for the description.
        const int status = testing_support::RunUnprivileged([&] {
            const auto start = Clock::now();
            try {
                // An empty callback is allowed: the wait then reports to nobody.
                platform::WaitForDevice(row.path, 300ms, {});
                return 1;
            } catch (const FileError& error) {
                const auto waited = Clock::now() - start;
                // Less than 300 ms would mean that it gave up early; the 2 s leave room for a slow
                // machine.
                if (waited < 300ms || waited > 2s) return 2;
                if (error.Cause() != row.cause) return 3;
                if (error.Description() != row.description) return 4;
                return 0;
            }
        });
        EXPECT_EQ(status, 0);
    }
}

TEST(DeviceWait, TheBlockingHookRunsWhileWaitingAndCanEndTheWait) {
    testing_support::TempDir dir;
    // A type of its own, unrelated to FileError, shows that what the hook throws leaves the wait
    // unchanged.
    struct Stop {};
    int calls = 0;
    const platform::ScopedBlockingHook hook([&] {
        // Throwing on the fifth call proves that the hook is called repeatedly during one wait.
        if (++calls == 5) throw Stop{};
    });
    const auto start = Clock::now();
    EXPECT_THROW(platform::WaitForDevice(dir.File("never"), 10s, {}, {W_OK, 100ms, 250ms, 20ms}),
                 Stop);
    EXPECT_LT(Clock::now() - start, 2s);
}

TEST(DeviceWait, APathThatCanNeverBecomeADeviceFailsAtOnce) {
    testing_support::TempDir dir;
    const std::string file = dir.Write("plain", "");
    bool reported = false;
    try {
        // A regular file cannot have entries below it, so no amount of waiting could make this
        // path appear. The error must come without a report, although 10 s are allowed.
        platform::WaitForDevice(file + "/ttyUSB0", 10s,
                                [&](const std::string&, DeviceWaitReason) { reported = true; });
        FAIL() << "waited for a path below a file";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Cause(), FileErrorCause::BadPath);
    }
    EXPECT_FALSE(reported);
}

TEST(DeviceWaitText, SaysWhatIsAwaited) {
    EXPECT_EQ(platform::DeviceWaitText("/dev/ttyUSB0", DeviceWaitReason::Appear),
              "waiting for /dev/ttyUSB0 to appear");
    EXPECT_EQ(platform::DeviceWaitText("/dev/ttyUSB0", DeviceWaitReason::BecomeAccessible),
              "waiting for /dev/ttyUSB0 to become writable");
    // Without the third argument the text speaks of writing only; the access asked for decides the
    // words.
    EXPECT_EQ(
        platform::DeviceWaitText("/dev/ttyUSB0", DeviceWaitReason::BecomeAccessible, R_OK | W_OK),
        "waiting for /dev/ttyUSB0 to become readable and writable");
}

}  // namespace
