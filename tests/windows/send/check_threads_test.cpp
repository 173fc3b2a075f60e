// SPDX-License-Identifier: GPL-3.0-or-later
// The processors of the process's affinity mask, as start /affinity sets them, decide how
// many threads check a large file: one or two of those it has, or all of them.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/shared_source.h"
#include "platform/usable_processors.h"
#include "send/check/check_source.h"
#include "support/temp_dir.h"

namespace {

TEST(CheckThreadsTest, FollowTheProcessAffinityMask) {
    DWORD_PTR saved = 0;
    DWORD_PTR system = 0;
    ASSERT_TRUE(::GetProcessAffinityMask(::GetCurrentProcess(), &saved, &system));
    std::vector<DWORD_PTR> usable;
    for (unsigned bit = 0; bit < sizeof(DWORD_PTR) * 8; ++bit)
        if (saved & (DWORD_PTR{1} << bit)) usable.push_back(DWORD_PTR{1} << bit);
    const testing_support::TempDir dir;
    const auto source = platform::OpenSharedSource(
        dir.Write("firmware.hex", std::string(check::kParallelFromBytes, 'S')));
    const check::CheckOptions everyProcessor;
    for (const std::size_t count : {std::size_t{1}, std::size_t{2}, usable.size()}) {
        if (count > usable.size()) continue;
        DWORD_PTR narrowed = 0;
        for (std::size_t i = 0; i < count; ++i) narrowed |= usable[i];
        ASSERT_TRUE(::SetProcessAffinityMask(::GetCurrentProcess(), narrowed));
        const unsigned processors = platform::UsableProcessors();
        const unsigned threads =
            check::CheckThreads(*source, engine::FileKind::Flash, everyProcessor);
        ::SetProcessAffinityMask(::GetCurrentProcess(), saved);
        EXPECT_EQ(processors, count);
        EXPECT_EQ(threads, std::min<std::size_t>(count, check::kMostThreads)) << count;
    }
}

}  // namespace
