// SPDX-License-Identifier: GPL-3.0-or-later
// A connection that is given up, however that happens, is reset: the device, released after
// the sender gave up, gets neither the rest of what the system had queued nor the stream's
// terminator, and sees the abort as a reset.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "engine/network_stream.h"
#include "platform/blocking_hook.h"
#include "platform/file_error.h"
#include "support/held_device.h"
#include "support/quick_settings.h"

namespace {

using engine::NetworkStream;

// The last line of the stream, which a device must never get for a transfer given up.
const std::string kTerminator = "S9030000FC\r\n";

struct GivingUp {
    const char* name;
    std::function<void(std::unique_ptr<NetworkStream>&)> giveUp;
};

void PrintTo(const GivingUp& way, std::ostream* out) { *out << way.name; }

class AnAbandonedConnection : public testing::TestWithParam<GivingUp> {};

TEST_P(AnAbandonedConnection, IsResetAndTheDeviceNeverGetsTheRestOrTheTerminator) {
    testing_support::HeldDevice device;
    auto stream = std::make_unique<NetworkStream>(device.Port(), testing_support::QuickLimits());
    ASSERT_TRUE(stream->Create() && stream->SetKeepAlive() && stream->Connect("127.0.0.1"));
    // More than the held device's buffer takes, and less than the system queues for us.
    const std::string lines(128 * 1024, 'S');
    stream->Write(lines.data(), lines.size());
    stream->Write(kTerminator.data(), kTerminator.size());
    ASSERT_TRUE(device.HoldUntilQueued(1));

    GetParam().giveUp(stream);
    const testing_support::HeldDevice::Ending ending = device.Release();

    ASSERT_TRUE(ending.finished);
    EXPECT_TRUE(ending.reset);
    EXPECT_LT(ending.received.size(), lines.size());
    EXPECT_EQ(ending.received.find(kTerminator), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, AnAbandonedConnection,
    testing::Values(GivingUp{"AbandonedAfterAFailureWasReported",
                             [](std::unique_ptr<NetworkStream>& stream) { stream->Abandon(); }},
                    GivingUp{"LeftByAnException",
                             [](std::unique_ptr<NetworkStream>& stream) { stream.reset(); }},
                    GivingUp{"InterruptedWhileItCloses",
                             [](std::unique_ptr<NetworkStream>& stream) {
                                 const platform::ScopedBlockingHook stop(
                                     [] { throw std::runtime_error("stop"); });
                                 EXPECT_THROW(stream->Close(), std::runtime_error);
                             }},
                    GivingUp{"StalledWhileItCloses",
                             [](std::unique_ptr<NetworkStream>& stream) {
                                 EXPECT_THROW(stream->Close(), platform::FileError);
                             }}),
    [](const testing::TestParamInfo<GivingUp>& info) { return std::string(info.param.name); });

}  // namespace
