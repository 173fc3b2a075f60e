// SPDX-License-Identifier: GPL-3.0-or-later
// The processors the thread may run on, as taskset sets them for a process, decide how many
// threads check a large file: one or two of those it has, or all of them.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/shared_source.h"
#include "platform/usable_processors.h"
#include "send/check/check_source.h"
#include "support/temp_dir.h"

namespace {

TEST(CheckThreadsTest, FollowTheAffinityMask) {
    cpu_set_t saved;
    ASSERT_EQ(::sched_getaffinity(0, sizeof saved, &saved), 0);
    std::vector<int> usable;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &saved)) usable.push_back(cpu);
    const testing_support::TempDir dir;
    const auto source = platform::OpenSharedSource(
        dir.Write("firmware.hex", std::string(check::kParallelFromBytes, 'S')));
    const check::CheckOptions everyProcessor;
    for (const std::size_t count : {std::size_t{1}, std::size_t{2}, usable.size()}) {
        if (count > usable.size()) continue;
        cpu_set_t narrowed;
        CPU_ZERO(&narrowed);
        for (std::size_t i = 0; i < count; ++i) CPU_SET(usable[i], &narrowed);
        ASSERT_EQ(::sched_setaffinity(0, sizeof narrowed, &narrowed), 0);
        const unsigned processors = platform::UsableProcessors();
        const unsigned threads =
            check::CheckThreads(*source, engine::FileKind::Flash, everyProcessor);
        ::sched_setaffinity(0, sizeof saved, &saved);
        EXPECT_EQ(processors, count);
        EXPECT_EQ(threads, std::min<std::size_t>(count, check::kMostThreads)) << count;
    }
}

}  // namespace
