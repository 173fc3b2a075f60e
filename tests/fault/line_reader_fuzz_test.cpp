// SPDX-License-Identifier: GPL-3.0-or-later
// The line reader and the transfer against a reference line splitter, over random byte
// strings rich in CR, LF and NUL, read through buffers of random sizes so that a CR LF
// split across two reads, a line longer than the buffer and a short read from a pipe all
// come up. The seed is printed with every failure; BRINDLECAST_FUZZ_SEED replays another.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/destination_stream.h"
#include "engine/download_stream_writer.h"
#include "engine/transfer_procedure.h"
#include "platform/line_reader.h"
#include "platform/posix/descriptor_source.h"
#include "platform/posix/unique_fd.h"
#include "support/expected_stream.h"
#include "support/quick_settings.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace {

using platform::UniqueFd;
using testing_support::TempDir;

constexpr std::uint32_t kDefaultSeed = 20240611;

std::uint32_t BaseSeed() {
    const char* chosen = std::getenv("BRINDLECAST_FUZZ_SEED");
    return chosen != nullptr ? static_cast<std::uint32_t>(std::strtoul(chosen, nullptr, 10))
                             : kDefaultSeed;
}

// The plainest reading of the rule: LF ends a line, a CR just before that LF goes with it,
// and whatever follows the last LF is a line of its own unless it is empty.
std::vector<std::string> ReferenceLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string current;
    for (const char byte : bytes) {
        if (byte != '\n') {
            current.push_back(byte);
            continue;
        }
        if (!current.empty() && current.back() == '\r') current.pop_back();
        lines.push_back(current);
        current.clear();
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

std::string ReferenceFlashStream(const std::vector<std::string>& lines) {
    return testing_support::FlashStream(testing_support::WithCrLf(lines));
}

std::string ReferenceAlteraStream(const std::vector<std::string>& lines) {
    return testing_support::AlteraStream(testing_support::WithCrLf(lines));
}

// A device in memory: the framed output, byte for byte.
class MemoryStream : public engine::DestinationStream {
  public:
    void Write(const char* bytes, size_t count) override { bytes_.append(bytes, count); }
    void Flush() override {}
    void Close() override {}
    const std::string& Bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

// Random inputs drawn from one seed, so that a failing case can be replayed exactly.
class RandomCase {
  public:
    explicit RandomCase(std::uint32_t seed) : generator_(seed) {}

    // Mostly CR, LF and NUL, with ordinary bytes between; now and then a line far longer than
    // any buffer.
    std::string Bytes() {
        static constexpr char kRich[] = {'\r', '\n', '\0', '\r', '\n', 'S', '0', '\x7f', '\xff'};
        const size_t length = Pick(0, 8) == 0 ? Pick(0, 5000) : Pick(0, 200);
        std::string bytes;
        for (size_t i = 0; i < length; ++i)
            bytes.push_back(Pick(0, 3) == 0 ? static_cast<char>(Pick(0, 255))
                                            : kRich[Pick(0, sizeof kRich - 1)]);
        return bytes;
    }

    // Small buffers most of the time, where the boundaries are.
    size_t BufferSize() { return Pick(0, 4) == 0 ? Pick(1, 4096) : Pick(1, 17); }

    size_t Pick(size_t low, size_t high) {
        return std::uniform_int_distribution<size_t>(low, high)(generator_);
    }

  private:
    std::mt19937 generator_;
};

std::vector<std::string> ReadAllLines(int fd, size_t bufferSize) {
    platform::DescriptorSource source(platform::UniqueFd(::dup(fd)), "fuzz input");
    platform::LineReader reader(source, bufferSize);
    std::vector<std::string> lines;
    std::string line;
    while (reader.ReadLine(line)) lines.push_back(line);
    return lines;
}

std::string Framed(const std::vector<std::string>& lines) {
    MemoryStream stream;
    engine::DownloadStreamWriter writer(stream, engine::FileKind::Flash);
    writer.WriteHeader();
    writer.WriteS0Record();
    for (std::string line : lines) writer.WriteLine(line);
    writer.WriteTerminator();
    return stream.Bytes();
}

// Feeds bytes through a pipe in chunks of random sizes, so that reads come back short.
std::vector<std::string> ReadThroughPipe(const std::string& bytes, RandomCase& random,
                                         size_t bufferSize) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe2 failed";
    UniqueFd readEnd(ends[0]);
    UniqueFd writeEnd(ends[1]);
    std::vector<size_t> chunks;
    for (size_t left = bytes.size(); left > 0;) {
        chunks.push_back(std::min(left, random.Pick(1, 64)));
        left -= chunks.back();
    }
    std::thread feeder([&] {
        size_t offset = 0;
        for (const size_t chunk : chunks) {
            if (::write(writeEnd.Get(), bytes.data() + offset, chunk) !=
                static_cast<ssize_t>(chunk))
                break;
            offset += chunk;
        }
        writeEnd.Reset();
    });
    std::vector<std::string> lines = ReadAllLines(readEnd.Get(), bufferSize);
    feeder.join();
    return lines;
}

TEST(LineReaderFuzz, SplitsRandomFilesLikeTheReferenceThroughBuffersOfRandomSizes) {
    TempDir dir;
    const std::string path = dir.File("fuzz.hex");
    const std::uint32_t base = BaseSeed();
    for (std::uint32_t index = 0; index < 3000; ++index) {
        const std::uint32_t seed = base + index;
        RandomCase random(seed);
        const std::string bytes = random.Bytes();
        const size_t bufferSize = random.BufferSize();
        dir.Write("fuzz.hex", bytes);
        UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(fd.Valid());
        const std::vector<std::string> expected = ReferenceLines(bytes);
        const std::vector<std::string> lines = ReadAllLines(fd.Get(), bufferSize);
        ASSERT_EQ(Framed(lines), ReferenceFlashStream(expected))
            << "seed " << seed << " (BRINDLECAST_FUZZ_SEED=" << seed << " replays it first), "
            << bytes.size() << " bytes, buffer of " << bufferSize;
    }
}

TEST(LineReaderFuzz, SplitsRandomStreamsLikeTheReferenceWhenReadsComeBackShort) {
    const std::uint32_t base = BaseSeed() + 1'000'000;
    for (std::uint32_t index = 0; index < 400; ++index) {
        const std::uint32_t seed = base + index;
        RandomCase random(seed);
        const std::string bytes = random.Bytes();
        const size_t bufferSize = random.BufferSize();
        const std::vector<std::string> lines = ReadThroughPipe(bytes, random, bufferSize);
        ASSERT_EQ(Framed(lines), ReferenceFlashStream(ReferenceLines(bytes)))
            << "seed " << seed << " (BRINDLECAST_FUZZ_SEED=" << seed - 1'000'000
            << " replays it first), " << bytes.size() << " bytes, buffer of " << bufferSize;
    }
}

// The whole procedure, source file to device file, with the read buffer size as the
// transfer's setting: what reaches the device is the reference framing of the source.
TEST(LineReaderFuzz, TransfersRandomSourcesToTheDeviceByteForByte) {
    TempDir dir;
    const std::string device = dir.Write("device.bin", "");
    const std::uint32_t base = BaseSeed() + 2'000'000;
    for (std::uint32_t index = 0; index < 150; ++index) {
        const std::uint32_t seed = base + index;
        RandomCase random(seed);
        const std::string bytes = random.Bytes();
        const bool altera = random.Pick(0, 1) == 1;
        const std::string source = dir.Write(altera ? "fuzz.ttf" : "fuzz.hex", bytes);
        ASSERT_EQ(::truncate(device.c_str(), 0), 0);
        engine::TransferSettings settings = testing_support::QuickSettings();
        settings.readBufferSize = random.BufferSize();
        testing_support::RecordingUi ui;
        engine::TransferProcedure(settings).Run(device + ":", source, ui);
        const std::vector<std::string> lines = ReferenceLines(bytes);
        ASSERT_EQ(testing_support::ReadAll(device),
                  altera ? ReferenceAlteraStream(lines) : ReferenceFlashStream(lines))
            << "seed " << seed << " (BRINDLECAST_FUZZ_SEED=" << seed - 2'000'000
            << " replays it first), " << bytes.size() << " bytes, buffer of "
            << settings.readBufferSize;
        ASSERT_TRUE(ui.messages.empty()) << ui.messages.front();
    }
}

}  // namespace
