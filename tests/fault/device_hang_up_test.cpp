// SPDX-License-Identifier: GPL-3.0-or-later
// A device that hangs up after N bytes, for N in the header, the S0 record, the lines and the
// terminator: the transfer must end with a file error that reaches the caller, never with a
// signal, and with nothing left open. SIGPIPE keeps its default action here on purpose: were
// it ever raised, it would end the test program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <tuple>

#include "engine/transfer_procedure.h"
#include "platform/file_error.h"
#include "platform/posix/unique_fd.h"
#include "support/loopback_receiver.h"
#include "support/open_descriptors.h"
#include "support/quick_settings.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace {

using platform::FileError;
using testing_support::LoopbackReceiver;
using testing_support::TempDir;

constexpr size_t kHeaderBytes = 8;
constexpr size_t kS0Bytes = 18;
constexpr size_t kFramedLineBytes = 80;

// Where in the stream the device hangs up, from the stream's whole length.
struct Cut {
    const char* name;
    size_t (*at)(size_t total);
};

const Cut kInTheHeader{"InTheHeader", [](size_t) { return kHeaderBytes / 2; }};
const Cut kInTheS0Record{"InTheS0Record", [](size_t) { return kHeaderBytes + kS0Bytes / 2; }};
const Cut kInTheFirstLine{"InTheFirstLine",
                          [](size_t) { return kHeaderBytes + kS0Bytes + kFramedLineBytes / 2; }};
const Cut kAmongTheLines{
    "AmongTheLines", [](size_t) { return kHeaderBytes + kS0Bytes + 5 * kFramedLineBytes + 13; }};
const Cut kInTheTerminator{"InTheTerminator", [](size_t total) { return total - 2; }};

// Small: the whole stream fits in the socket buffers, so every send has succeeded by the
// time the device hangs up. Large: the sender is still sending when it does.
enum class Source { Small, Large };
enum class HangUp { Close, Reset };

using Case = std::tuple<Source, Cut, HangUp>;

void PrintTo(const Cut& cut, std::ostream* out) { *out << cut.name; }
void PrintTo(Source source, std::ostream* out) {
    *out << (source == Source::Small ? "small source" : "large source");
}
void PrintTo(HangUp hangUp, std::ostream* out) {
    *out << (hangUp == HangUp::Reset ? "reset" : "close");
}

size_t LineCount(Source source) { return source == Source::Small ? 10 : 100'000; }

std::string SourceBytes(Source source) {
    std::string bytes;
    const std::string line = "S325" + std::string(kFramedLineBytes - 6, 'A') + "\r\n";
    for (size_t i = 0; i < LineCount(source); ++i) bytes += line;
    return bytes;
}

size_t StreamBytes(Source source) {
    return kHeaderBytes + kS0Bytes + LineCount(source) * kFramedLineBytes + 4;
}

class DeviceHangUp : public testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        struct sigaction current {};
        ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &current), 0);
        ASSERT_EQ(current.sa_handler, SIG_DFL) << "the test would prove nothing about SIGPIPE";
    }
};

TEST_P(DeviceHangUp, GivesTheCallerAFileErrorAndLeavesNothingOpen) {
    const auto [source, cut, hangUp] = GetParam();
    TempDir dir;
    const std::string file = dir.Write("main.hex", SourceBytes(source));
    LoopbackReceiver::Options options;
    options.hangUpAfter = cut.at(StreamBytes(source));
    options.resetOnHangUp = hangUp == HangUp::Reset;
    LoopbackReceiver device(options);
    testing_support::RecordingUi ui;
    const int before = testing_support::OpenDescriptorCount();

    EXPECT_THROW(engine::TransferProcedure(testing_support::QuickSettings(device.Port()))
                     .Run("127.0.0.1", file, ui),
                 FileError)
        << "the device took " << options.hangUpAfter << " of " << StreamBytes(source)
        << " bytes, yet the transfer reported success";

    ASSERT_TRUE(device.WaitUntilClosed());
    EXPECT_EQ(device.Received().size(), options.hangUpAfter);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(testing_support::OpenDescriptorCount(), before);
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
    const auto [source, cut, hangUp] = info.param;
    return std::string(source == Source::Small ? "Small" : "Large") + "Source" + cut.name +
           (hangUp == HangUp::Reset ? "WithAReset" : "WithAClose");
}

INSTANTIATE_TEST_SUITE_P(WhileStillSending, DeviceHangUp,
                         testing::Combine(testing::Values(Source::Large),
                                          testing::Values(kInTheHeader, kInTheS0Record,
                                                          kInTheFirstLine, kAmongTheLines),
                                          testing::Values(HangUp::Close, HangUp::Reset)),
                         CaseName);

// When the device hangs up after the last send has succeeded, only the graceful close can
// notice: the reset arrives while it waits for the device to close.
INSTANTIATE_TEST_SUITE_P(AfterTheLastSend, DeviceHangUp,
                         testing::Combine(testing::Values(Source::Small),
                                          testing::Values(kInTheHeader, kInTheS0Record,
                                                          kInTheFirstLine, kAmongTheLines,
                                                          kInTheTerminator),
                                          testing::Values(HangUp::Close, HangUp::Reset)),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(InTheTerminator, DeviceHangUp,
                         testing::Combine(testing::Values(Source::Large),
                                          testing::Values(kInTheTerminator),
                                          testing::Values(HangUp::Close, HangUp::Reset)),
                         CaseName);

// A named pipe as the local device, whose reader goes away after a few bytes: the write
// must fail with EPIPE even though this process does not ignore SIGPIPE.
TEST_F(DeviceHangUp, APipeWhoseReaderGoesAwayGivesAFileErrorNotASignal) {
    TempDir dir;
    const std::string file = dir.Write("main.hex", SourceBytes(Source::Large));
    const std::string pipe = dir.File("device.fifo");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    platform::UniqueFd reader(::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_TRUE(reader.Valid());
    const int before = testing_support::OpenDescriptorCount();
    std::thread readFewThenLeave([&] {
        char bytes[64];
        size_t got = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (got < 100 && std::chrono::steady_clock::now() < deadline) {
            const ssize_t n = ::read(reader.Get(), bytes, sizeof bytes);
            if (n > 0)
                got += static_cast<size_t>(n);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        reader.Reset();
    });
    testing_support::RecordingUi ui;
    EXPECT_THROW(
        engine::TransferProcedure(testing_support::QuickSettings()).Run(pipe + ":", file, ui),
        FileError);
    readFewThenLeave.join();
    EXPECT_EQ(testing_support::OpenDescriptorCount(), before - 1) << "all but the reader's end";
}

}  // namespace
