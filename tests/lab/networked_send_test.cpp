// SPDX-License-Identifier: GPL-3.0-or-later
// brindlecast-send as a user runs it, with `ip netns exec` in the lab's sender namespace,
// against simulated devices over slow, lossy, partitioned links and many at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lab/device_lab.h"
#include "lab/lab_sources.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using lab::CommandResult;
using lab::Device;
using lab::DeviceSpec;
using lab::LabSource;
using lab::LinkShape;
using std::chrono::milliseconds;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;

// Starts the sending program in the sender's namespace and checks its exit code and output against
// what the simulated devices recorded. Devices are added before Send, because their addresses are
// among its arguments, and verdicts are waited for after it, because a device finishes in its own
// time. The JSON helpers split the program's output into target and summary objects. The link
// shapes give delay, jitter and loss percentage in that order, with the delay applied each way, so
// 25 ms makes a round trip of 50 ms.
constexpr LinkShape kRoundTrip50{25ms, 5ms, 1.0};
constexpr LinkShape kDelay25{25ms, 0ms, 0};
constexpr LinkShape kRoundTrip20{10ms, 0ms, 0};

// The bound on a wait without progress this test gives the program (60 s by default).
constexpr milliseconds kStallBound = 2s;

// A run without a normal exit gives -1, so a crash or a kill by signal can pass neither for the 0
// nor for the 1 that the tests expect.
int ExitCode(const CommandResult& result) {
    return result.status >= 0 && WIFEXITED(result.status) ? WEXITSTATUS(result.status) : -1;
}

std::string Report(const CommandResult& result) {
    return result.Ending() + "\nstdout:\n" + result.output + "stderr:\n" + result.errors;
}

// Each line of --json's output as an object; a line that is not JSON fails the test.
std::vector<nlohmann::json> JsonLines(const std::string& output) {
    std::vector<nlohmann::json> objects;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        // With exceptions turned off, a bad line comes back as a discarded value, so the test
        // reports that line and still collects the others.
        const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(object.is_discarded()) << "not JSON: " << line;
        if (!object.is_discarded()) objects.push_back(object);
    }
    return objects;
}

// Objects without a "type" are left out. value() raises on JSON that is not an object, so every
// line must hold one.
std::vector<nlohmann::json> OfType(const std::vector<nlohmann::json>& objects, const char* type) {
    std::vector<nlohmann::json> chosen;
    for (const nlohmann::json& object : objects)
        if (object.value("type", "") == type) chosen.push_back(object);
    return chosen;
}

class NetworkedSendTest : public ::testing::Test {
  protected:
    std::string Write(const LabSource& source) {
        // The tests pass no argument naming the kind of stream, so the program has only the file's
        // name and contents to tell it by.
        return dir_.Write(source.flash ? "main.hex" : "config.ttf", source.FileBytes());
    }

    CommandResult Send(const std::vector<std::string>& arguments, milliseconds timeout) {
        std::vector<std::string> argv = {BRINDLECAST_SEND_PROGRAM};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return lab_.RunInSender(argv, timeout);
    }

    // GoogleTest builds a new fixture for each test, so devices and files do not carry over from
    // one to the next.
    lab::DeviceLab lab_;
    testing_support::TempDir dir_;
};

// --- A slow, jittery, lossy link ---

class OverALossyLinkTheProgram : public NetworkedSendTest,
                                 public ::testing::WithParamInterface<bool> {};

TEST_P(OverALossyLinkTheProgram, DeliversTheStreamByteExactAndExitsZero) {
    // SRecordSource counts 45 bytes a record, so 262,144 bytes make 5,826 S1 records and the
    // closing S9 line.
    const LabSource source =
        GetParam() ? lab::SRecordSource(256 * 1024) : lab::AlteraSource(256 * 1024);
    DeviceSpec spec;
    spec.link = kRoundTrip50;
    const Device& device = lab_.AddDevice(spec);

    const CommandResult result = Send({Write(source), device.Address()}, 60s);

    // Stops here on failure, since the device checks below would only repeat it with less to go on
    // than the program's own output.
    ASSERT_EQ(ExitCode(result), 0) << Report(result);
    const auto verdict = device.WaitForVerdict(1, 5s);
    ASSERT_TRUE(verdict);
    EXPECT_TRUE(verdict->FramingSound()) << verdict->Summary();
    EXPECT_EQ(verdict->kind, source.flash ? "FLASH" : "ALTERA");
    // Compared after the verdict is in, so that the stream is not read while it is still arriving.
    EXPECT_EQ(device.Received(), source.Framed());
}

// The returned word becomes part of the test's name, where GoogleTest accepts only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(BothKinds, OverALossyLinkTheProgram, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Flash" : "Altera"; });

// --- Many devices at once ---

TEST_F(NetworkedSendTest, ThirtyTwoDevicesAtOnceEachGetTheStreamAndAResultInTheJson) {
    constexpr int kDevices = 32;
    const LabSource source = lab::SRecordSource(64 * 1024);
    DeviceSpec spec;
    spec.link = kRoundTrip20;
    const std::vector<Device*> devices = lab_.AddDevices(std::vector<DeviceSpec>(kDevices, spec));
    std::vector<std::string> arguments = {"--json", Write(source)};
    std::set<std::string> addresses;
    for (const Device* device : devices) {
        arguments.push_back(device->Address());
        addresses.insert(device->Address());
    }

    const CommandResult result = Send(arguments, 60s);

    ASSERT_EQ(ExitCode(result), 0) << Report(result);
    const std::vector<nlohmann::json> objects = JsonLines(result.output);
    const std::vector<nlohmann::json> targets = OfType(objects, "target");
    ASSERT_EQ(targets.size(), static_cast<std::size_t>(kDevices)) << result.output;
    std::set<std::string> reported;
    for (const nlohmann::json& target : targets) {
        // With exactly 32 target objects, equal sets of addresses mean that no device is missing
        // and none is reported twice.
        reported.insert(target.value("target", ""));
        EXPECT_EQ(target.value("result", ""), "ok") << target.dump();
        // at() raises when the key is absent, so a missing "error" fails the test where an
        // explicit null passes.
        EXPECT_TRUE(target.at("error").is_null()) << target.dump();
        // The fallback values here and below differ from the expected ones, so a missing key
        // fails: -1 where 0 is expected, 0 where a count is.
        EXPECT_EQ(target.value("status", -1), 0) << target.dump();
        // The size is that of the framed stream, not of the file, whose lines end in LF alone.
        EXPECT_EQ(target.value("bytes", 0u), source.Framed().size()) << target.dump();
    }
    EXPECT_EQ(reported, addresses) << "one object for each target";
    const std::vector<nlohmann::json> summaries = OfType(objects, "summary");
    ASSERT_EQ(summaries.size(), 1u) << result.output;
    EXPECT_EQ(summaries[0].value("targets", 0), kDevices);
    EXPECT_EQ(summaries[0].value("succeeded", 0), kDevices);
    EXPECT_EQ(summaries[0].value("failed", -1), 0);
    EXPECT_EQ(summaries[0].value("status", -1), 0);
    EXPECT_EQ(objects.back(), summaries[0]) << "the summary comes last";

    // The JSON says what the program believes it sent; this loop checks what each device actually
    // got.
    for (const Device* device : devices) {
        const auto verdict = device->WaitForVerdict(1, 5s);
        ASSERT_TRUE(verdict) << device->Name();
        EXPECT_TRUE(verdict->FramingSound()) << device->Name() << ": " << verdict->Summary();
        EXPECT_EQ(device->Received(), source.Framed()) << device->Name();
    }
}

// --- A partition after the last send ---

// Every send returns at once, the stream fitting in the socket buffers, and the link then
// loses the rest. The program waits out its bound without progress before it may call the
// bytes lost: --stall-timeout keeps that short.
TEST_F(NetworkedSendTest, APartitionAfterTheLastSendExitsOneSayingBytesWentUnacknowledged) {
    const LabSource source = lab::SRecordSource(16 * 1024);
    DeviceSpec spec;
    spec.link = kDelay25;
    Device& device = lab_.AddDevice(spec);
    // The lines come to 365 records of 44 bytes and a last one of 12, 16,072 with CR LF and before
    // framing, so the cut falls a little above 9,600. Multiplying first matters, as 6 / 10 alone
    // is 0 in integers. The quota also counts packet headers, so even less of the stream gets
    // through.
    lab_.CutAfter(device, source.Framed().size() * 6 / 10);

    // The "2" is kStallBound in seconds, so the two must change together. The extra 30 s leave
    // room for everything besides that wait.
    const CommandResult result =
        Send({"--json", "--stall-timeout", "2", Write(source), device.Address()},
             kStallBound + 30s);

    ASSERT_EQ(ExitCode(result), 1) << Report(result);
    EXPECT_THAT(result.errors, HasSubstr("did not acknowledge")) << Report(result);
    EXPECT_THAT(result.errors, ContainsRegex("[0-9]+ bytes")) << Report(result);
    // The same failure must reach both readers: people through stderr and scripts through the
    // target object.
    const std::vector<nlohmann::json> targets = OfType(JsonLines(result.output), "target");
    ASSERT_EQ(targets.size(), 1u) << result.output;
    EXPECT_EQ(targets[0].value("result", ""), "error");
    EXPECT_THAT(targets[0].value("error", ""), HasSubstr("did not acknowledge"));
    EXPECT_EQ(targets[0].value("status", -1), 1);
    // Shows that the cut really lost part of the stream, so the reported error is true.
    EXPECT_LT(device.Received().size(), source.Framed().size());
}

}  // namespace
