// SPDX-License-Identifier: GPL-3.0-or-later
// Writes to devices whose drivers do not wait as poll and O_NONBLOCK promise: one without a
// poll of its own (the parallel printer port's) says "ready" while its write keeps refusing,
// another sleeps in write(). Neither may spin or outlast the stall bound.
#include "platform/posix/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>

#include "platform/blocking_hook.h"
#include "platform/file_error.h"
#include "platform/posix/interruptible_write.h"
#include "platform/posix/unique_fd.h"

namespace {

using platform::FileError;
using platform::FileErrorCause;

// A stall bound short enough for a test, with the blocking hook called every 10 ms.
platform::WritePolicy QuickPolicy() {
    platform::WritePolicy policy;
    policy.stallTimeout = std::chrono::milliseconds(300);
    policy.callHook = true;
    policy.hookInterval = std::chrono::milliseconds(10);
    return policy;
}

std::atomic<int> refusedWrites{0};

// A printer that is off line: every write says "try again".
ssize_t OfflinePrinter(int, const void*, size_t) {
    ++refusedWrites;
    errno = EAGAIN;
    return -1;
}

TEST(WriteAll, ADeviceAlwaysReadyButRefusingFailsWithinTheBoundWithoutSpinning) {
    // /dev/null, like a driver without poll, is always ready for writing.
    platform::UniqueFd alwaysReady(::open("/dev/null", O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    const platform::WritePolicy policy = QuickPolicy();
    int hookCalls = 0;
    platform::ScopedBlockingHook hook([&] { ++hookCalls; });
    refusedWrites = 0;
    const auto start = std::chrono::steady_clock::now();
    try {
        platform::WriteAll(alwaysReady.Get(), "FLASH\r\n", 7, "/dev/lp0", policy, OfflinePrinter);
        FAIL() << "an off-line printer took the bytes";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Cause(), FileErrorCause::HardIO);
        EXPECT_EQ(error.ErrorNumber(), ETIMEDOUT);
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, policy.stallTimeout);
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_GT(hookCalls, 5) << "the window would not repaint while the printer is off line";
    EXPECT_LT(refusedWrites, 100) << "the wait spun on a poll that cannot tell";
}

// A driver that sleeps in write() whatever O_NONBLOCK says, played by a full pipe whose
// write end blocks.
TEST(WriteAll, ADeviceWhoseWriteBlocksDespiteNonBlockingFailsWithinTheBound) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    platform::UniqueFd reader(ends[0]);
    platform::UniqueFd writer(ends[1]);
    const std::string block(64 * 1024, 'S');
    while (::write(writer.Get(), block.data(), block.size()) > 0) {
    }
    ASSERT_EQ(::fcntl(writer.Get(), F_SETFL, 0), 0);
    const platform::WritePolicy policy = QuickPolicy();
    int hookCalls = 0;
    platform::ScopedBlockingHook hook([&] { ++hookCalls; });
    const auto start = std::chrono::steady_clock::now();
    try {
        platform::WriteAll(writer.Get(), "FLASH\r\n", 7, "/dev/lp0", policy,
                           platform::WriteInterruptibly);
        FAIL() << "a full pipe took the bytes";
    } catch (const FileError& error) {
        EXPECT_EQ(error.ErrorNumber(), ETIMEDOUT);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_GT(hookCalls, 5) << "the window would not repaint while the write sleeps";

    // Once the device reads again, the same call moves every byte.
    char drain[64 * 1024];
    while (::read(reader.Get(), drain, sizeof drain) > 0) {
    }
    platform::WriteAll(writer.Get(), "FLASH\r\n", 7, "/dev/lp0", policy,
                       platform::WriteInterruptibly);
    EXPECT_EQ(::read(reader.Get(), drain, sizeof drain), 7);
}

}  // namespace
