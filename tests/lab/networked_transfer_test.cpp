// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's procedure against simulated devices in network namespaces, over links with
// delay, jitter, loss, partitions and resets: what a networked device on a real network
// does to a transfer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "engine/transfer_procedure.h"
#include "lab/device_lab.h"
#include "lab/lab_sources.h"
#include "platform/blocking_hook.h"
#include "platform/file_error.h"
#include "support/open_descriptors.h"
#include "support/quick_settings.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using engine::TransferProcedure;
using engine::TransferSettings;
using lab::Device;
using lab::DeviceSpec;
using lab::LabSource;
using lab::LinkShape;
using platform::FileError;
using std::chrono::milliseconds;

// A lost segment's retransmission waits at least 200 ms, doubling when lost again, so a
// healthy lossy link has stalls of that order: the bounds here leave room for them.
TransferSettings LossyLinkSettings() {
    TransferSettings settings = testing_support::QuickSettings();
    settings.limits.connectTimeout = 5000ms;
    settings.limits.sendStallTimeout = 5000ms;
    settings.limits.closeLinger = 1000ms;
    return settings;
}

// Slack for a loaded two-core machine on every upper bound of a duration.
constexpr milliseconds kSlack = 1500ms;

constexpr LinkShape kRoundTrip50{25ms, 5ms, 1.0};
constexpr LinkShape kDelay25{25ms, 0ms, 0};

struct Outcome {
    testing_support::RecordingUi ui;
    std::optional<FileError> error;
    Clock::time_point started;
    Clock::time_point ended;

    bool Succeeded() const {
        return !error && ui.messages.empty() && !ui.calls.empty() &&
               ui.calls.back() == "EnableDone(1)";
    }
    bool Failed() const { return error.has_value() || !ui.messages.empty(); }
    milliseconds Took() const { return std::chrono::duration_cast<milliseconds>(ended - started); }
    std::string Report() const {
        std::string text = error ? "file error: " + error->Description() : "no file error";
        for (const std::string& message : ui.messages) text += "\nmessage: " + message;
        return text + "\ntook " + std::to_string(Took().count()) + " ms";
    }
};

class NetworkedTransferTest : public ::testing::Test {
  protected:
    std::string Write(const LabSource& source) {
        return dir_.Write(source.flash ? "main.hex" : "config.ttf", source.FileBytes());
    }

    // Sends file to device by its address from the sender's namespace, with hook as the
    // blocking hook when given one.
    Outcome Send(const Device& device, const std::string& file, TransferSettings settings,
                 const std::function<void(const Outcome&)>& hook = {}) {
        settings.port = device.Port();
        Outcome outcome;
        lab_.InSender(
            [&] {
                platform::ScopedBlockingHook scoped([&] {
                    if (hook) hook(outcome);
                });
                outcome.started = Clock::now();
                try {
                    TransferProcedure(settings).Run(device.Address(), file, outcome.ui);
                } catch (const FileError& error) {
                    outcome.error = error;
                }
                outcome.ended = Clock::now();
            },
            60s);
        return outcome;
    }

    // TCP sockets of the sender's namespace that are still there, from /proc.
    int SenderSockets() {
        return lab_.InSender(
            [] {
                std::ifstream table("/proc/thread-self/net/tcp");
                int lines = 0;
                for (std::string line; std::getline(table, line);) ++lines;
                return lines - 1;  // the heading
            },
            5s);
    }

    lab::DeviceLab lab_;
    testing_support::TempDir dir_;
};

// --- A slow, jittery, lossy link ---

class OverALossyLink : public NetworkedTransferTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OverALossyLink, TheStreamArrivesByteExact) {
    const LabSource source =
        GetParam() ? lab::SRecordSource(256 * 1024) : lab::AlteraSource(256 * 1024);
    DeviceSpec spec;
    spec.link = kRoundTrip50;
    const Device& device = lab_.AddDevice(spec);
    const Outcome outcome = Send(device, Write(source), LossyLinkSettings());
    ASSERT_TRUE(outcome.Succeeded()) << outcome.Report();
    const auto verdict = device.WaitForVerdict(1, 5s);
    ASSERT_TRUE(verdict);
    EXPECT_TRUE(verdict->FramingSound()) << verdict->Summary();
    EXPECT_EQ(verdict->kind, source.flash ? "FLASH" : "ALTERA");
    EXPECT_EQ(device.Received(), source.Framed());
}

INSTANTIATE_TEST_SUITE_P(BothKinds, OverALossyLink, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Flash" : "Altera"; });

// --- Partitions ---

struct PartitionCase {
    const char* name;
    double cutAtShare;  // of the framed stream; 0: right after the connection is made
};

void PrintTo(const PartitionCase& c, std::ostream* out) { *out << c.name; }

class APartition : public NetworkedTransferTest,
                   public ::testing::WithParamInterface<PartitionCase> {};

// Every send returns at once, the stream being small enough for the socket's buffers; what
// the link then loses must still fail the transfer.
TEST_P(APartition, FailsWithAFileErrorWithinTheBoundAndNeverSucceeds) {
    const LabSource source = lab::SRecordSource(16 * 1024);
    DeviceSpec spec;
    spec.link = kDelay25;
    Device& device = lab_.AddDevice(spec);
    const auto cut = static_cast<std::uint64_t>(GetParam().cutAtShare * source.Framed().size());
    lab_.CutAfter(device, cut);
    const TransferSettings settings = testing_support::QuickSettings();
    const int lastPosition =
        TransferProcedure::ProgressPosition(source.LineBytes(), source.FileBytes().size());
    int hookCallsAfterTheLastLine = 0;
    const Outcome outcome = Send(device, Write(source), settings, [&](const Outcome& sofar) {
        if (sofar.ui.lastProgress == lastPosition) ++hookCallsAfterTheLastLine;
    });

    ASSERT_TRUE(outcome.error) << outcome.Report();
    EXPECT_FALSE(outcome.Succeeded());
    EXPECT_GE(hookCallsAfterTheLastLine, 10) << "the window is kept alive while the wait lasts";
    EXPECT_THAT(outcome.error->Description(), ::testing::ContainsRegex("[0-9]+ bytes"))
        << "the error says how much the device did not acknowledge";
    EXPECT_EQ(outcome.ui.lastProgress, lastPosition)
        << "every send returned before the link failed";
    EXPECT_LT(outcome.Took(),
              settings.limits.sendStallTimeout + settings.limits.closeLinger + kSlack)
        << outcome.Report();
    EXPECT_LT(device.Received().size(), source.Framed().size());
}

INSTANTIATE_TEST_SUITE_P(Partitions, APartition,
                         ::testing::Values(PartitionCase{"RightAfterConnecting", 0},
                                           PartitionCase{"AfterTheLastSend", 0.6}),
                         [](const auto& info) { return info.param.name; });

TEST_F(NetworkedTransferTest, APartitionInTheMiddleOfALongStreamEndsAtTheStallBound) {
    // Larger than the socket buffers of both ends together, so sends must wait on the link.
    const LabSource source = lab::SRecordSource(12 * 1024 * 1024);
    Device& device = lab_.AddDevice();
    lab_.CutAfter(device, 2 * 1024 * 1024);
    const TransferSettings settings = testing_support::QuickSettings();
    const Outcome outcome = Send(device, Write(source), settings);

    ASSERT_TRUE(outcome.error) << outcome.Report();
    EXPECT_LT(outcome.ui.lastProgress, 90) << "the stall came in the middle of the stream";
    EXPECT_LT(outcome.Took(), settings.limits.sendStallTimeout + kSlack + 1000ms)
        << outcome.Report();
}

// --- Resets ---

class ADeviceThatResets : public NetworkedTransferTest,
                          public ::testing::WithParamInterface<std::uint64_t> {};

TEST_P(ADeviceThatResets, FailsAndLeavesNothingOpen) {
    const LabSource source = lab::SRecordSource(256 * 1024);
    DeviceSpec spec;
    spec.behaviour = {"--reset-at", std::to_string(GetParam())};
    const Device& device = lab_.AddDevice(spec);
    const std::string file = Write(source);
    const int descriptorsBefore = testing_support::OpenDescriptorCount();

    const Outcome outcome = Send(device, file, testing_support::QuickSettings());

    EXPECT_TRUE(outcome.Failed()) << outcome.Report();
    EXPECT_FALSE(outcome.Succeeded());
    EXPECT_EQ(testing_support::OpenDescriptorCount(), descriptorsBefore);
    EXPECT_EQ(SenderSockets(), 0);
    const auto verdict = device.WaitForVerdict(1, 5s);
    ASSERT_TRUE(verdict);
    EXPECT_EQ(verdict->ending, "reset");
    EXPECT_EQ(verdict->bytes, GetParam());
}

// Before the header is in, right after it, after the S0 record, early and late in the lines.
INSTANTIATE_TEST_SUITE_P(AtByte, ADeviceThatResets,
                         ::testing::Values(0u, 8u, 26u, 1000u, 200'000u));

// --- A device that never closes ---

TEST_F(NetworkedTransferTest, ADeviceThatNeverClosesSucceedsNoLaterThanTheLingerAfterItsAck) {
    const LabSource source = lab::SRecordSource(64 * 1024);
    DeviceSpec spec;
    spec.link = kDelay25;
    spec.behaviour = {"--hold"};
    const Device& device = lab_.AddDevice(spec);
    const TransferSettings settings = LossyLinkSettings();
    const Outcome outcome = Send(device, Write(source), settings);

    ASSERT_TRUE(outcome.Succeeded()) << outcome.Report();
    const auto verdict = device.WaitForVerdict(1, 5s);
    ASSERT_TRUE(verdict);
    EXPECT_EQ(verdict->ending, "held open");
    EXPECT_EQ(device.Received(), source.Framed());
    // The device acknowledges the terminator as it arrives; the acknowledgement takes one
    // delay back, then the sender waits out the linger for a close that never comes.
    const auto terminatorArrived =
        Clock::time_point(std::chrono::nanoseconds(verdict->terminatorAtNs));
    const auto afterTerminator =
        std::chrono::duration_cast<milliseconds>(outcome.ended - terminatorArrived);
    EXPECT_GE(afterTerminator, settings.limits.closeLinger - 10ms);
    EXPECT_LE(afterTerminator, settings.limits.closeLinger + kDelay25.delay + kSlack);
}

// --- A device by name ---

TEST_F(NetworkedTransferTest, ADeviceIsReachedByItsNameThroughTheSendersHostsFile) {
    const LabSource source = lab::SRecordSource(32 * 1024);
    DeviceSpec spec;
    spec.name = "flasher";
    const Device& device = lab_.AddDevice(spec);
    const lab::CommandResult result =
        lab_.RunInSender({LAB_ENGINE_TRANSFER, "flasher", Write(source)}, 30s);
    ASSERT_TRUE(result.Succeeded()) << result.Ending() << "\n" << result.output << result.errors;
    ASSERT_TRUE(device.WaitForVerdict(1, 5s));
    EXPECT_EQ(device.Received(), source.Framed());
}

}  // namespace
