// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/destination_benches.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "bench/byte_counting_receiver.h"
#include "bench/floor_writers.h"
#include "bench/pty_drain.h"
#include "bench/silent_ui.h"
#include "bench/transfer_check.h"
#include "engine/transfer_procedure.h"
#include "platform/posix/unique_fd.h"

namespace bench {

namespace {

// Times one transfer per run to a socket, a pseudo-terminal or a regular file. In most pairs the
// engine's TransferProcedure is the first side and a plain loop over the same framed writes the
// second, with a shared step that sets the expected stream or empties the file. Every run ends by
// checking what arrived and throws on a difference, so a broken transfer never yields a figure.
// The waits and checks are part of the run's lambda.
constexpr std::chrono::milliseconds kArrivalBound{60'000};
constexpr std::size_t kBlockBytes = 256 * 1024;

// Builds a new TransferProcedure for each run, so no procedure object is carried over from one run
// to the next.
void RunProgram(const std::string& target, const BenchSource& source,
                engine::TransferSettings settings, SilentUi& ui) {
    engine::TransferProcedure(settings).Run(target, source.path, ui);
}

platform::UniqueFd OpenForWriting(const std::string& path) {
    // Without O_CREAT the path must already exist, and without O_TRUNC old content stays. O_NOCTTY
    // keeps the pseudo-terminal from becoming this process's controlling terminal.
    platform::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (!fd) throw std::runtime_error("cannot open " + path);
    return fd;
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file holds exactly the stream; the whole content is compared once, the size every time.
void RequireFileHolds(const std::string& path, const BenchSource& source, bool compareContent,
                      const std::string& who) {
    struct stat status {};
    // A failing stat counts as a wrong size. The size is tested first, so the file is read only
    // when the length already fits.
    const bool sizeRight = ::stat(path.c_str(), &status) == 0 &&
                           static_cast<std::size_t>(status.st_size) == source.framed.Bytes().size();
    if (!sizeRight || (compareContent && ReadWhole(path) != source.framed.Bytes()))
        throw std::runtime_error(who + ": the file does not hold the framed stream");
}

void RunProgramToReceiver(const BenchSource& source, ByteCountingReceiver& receiver) {
    engine::TransferSettings settings;
    settings.port = receiver.Port();
    SilentUi ui;
    RunProgram("127.0.0.1", source, settings, ui);
    // The ui goes along with the result so that the check has the program's own window at hand as
    // well.
    RequireDelivered(receiver.WaitForDelivery(kArrivalBound), "the program", &ui);
}

}  // namespace

PairedTiming TimeNetwork(const BenchSource& source, int repeats) {
    ByteCountingReceiver receiver;
    return TimePaired(
        repeats, [&] { RunProgramToReceiver(source, receiver); },
        [&] {
            const platform::UniqueFd socket = ConnectLoopback(receiver.Port());
            SendEachWrite(socket.Get(), source.framed);
            // Ends the stream before the delivery is awaited, and returns only once the receiver
            // has closed its side too.
            FinishSending(socket.Get());
            RequireDelivered(receiver.WaitForDelivery(kArrivalBound), "the floor");
        },
        [&] { receiver.Expect(source.framed.Bytes()); });
}

PairedTiming TimeNetworkScaling(const BenchSource& medium, const BenchSource& large, int repeats) {
    ByteCountingReceiver receiver;
    return TimePaired(
        repeats,
        [&] {
            // The two sides send different streams, so each sets its own expectation here instead
            // of using one shared step.
            receiver.Expect(medium.framed.Bytes());
            RunProgramToReceiver(medium, receiver);
        },
        [&] {
            receiver.Expect(large.framed.Bytes());
            RunProgramToReceiver(large, receiver);
        });
}

double TimeNetworkInBlocks(const BenchSource& source, int repeats) {
    ByteCountingReceiver receiver;
    return TimeMedian(
        repeats,
        [&] {
            const platform::UniqueFd socket = ConnectLoopback(receiver.Port());
            SendInBlocks(socket.Get(), source.framed.Bytes(), kBlockBytes);
            FinishSending(socket.Get());
            RequireDelivered(receiver.WaitForDelivery(kArrivalBound), "the block sender");
        },
        [&] { receiver.Expect(source.framed.Bytes()); });
}

PairedTiming TimeSerial(const BenchSource& source, int repeats) {
    PtyDrain line;
    return TimePaired(
        repeats,
        [&] {
            SilentUi ui;
            // A device is named with a trailing colon, unlike the bare address of the network
            // runs.
            RunProgram(line.SlavePath() + ":", source, {}, ui);
            RequireDelivered(line.WaitForDelivery(kArrivalBound), "the program", &ui);
        },
        [&] {
            {
                // The inner block closes the descriptor before the wait for the delivery begins.
                const platform::UniqueFd fd = OpenForWriting(line.SlavePath());
                // With true, tcdrain follows each write, so the loop goes on only after the
                // terminal has taken that write's output.
                WriteEach(fd.Get(), source.framed, true);
            }
            RequireDelivered(line.WaitForDelivery(kArrivalBound), "the floor");
        },
        [&] { line.Expect(source.framed.Bytes()); });
}

PairedTiming TimeRegularFile(const BenchSource& source, const std::string& devicePath,
                             int repeats) {
    // Creates the file if it is missing, since neither the floor's open nor the truncate before a
    // run would.
    std::ofstream(devicePath, std::ios::binary | std::ios::trunc).close();
    // Shared by all runs through the capture. The first program run compares the whole content;
    // later ones, and all floor runs, compare only the size. It is set after the check has passed.
    bool contentChecked = false;
    return TimePaired(
        repeats,
        [&] {
            SilentUi ui;
            RunProgram(devicePath + ":", source, {}, ui);
            // No receiver reports on this transfer, so any message shown is taken as a failure.
            if (!ui.lastMessage.empty())
                throw std::runtime_error("the program showed \"" + ui.lastMessage + "\"");
            RequireFileHolds(devicePath, source, !contentChecked, "the program");
            contentChecked = true;
        },
        [&] {
            {
                const platform::UniqueFd fd = OpenForWriting(devicePath);
                WriteEach(fd.Get(), source.framed, false);
                // Has to run while the descriptor is open, hence inside the block.
                if (::fdatasync(fd.Get()) != 0) throw std::runtime_error("fdatasync failed");
            }
            RequireFileHolds(devicePath, source, false, "the floor");
        },
        [&] {
            // The program never truncates its device, so each run starts from an empty file.
            if (::truncate(devicePath.c_str(), 0) != 0)
                throw std::runtime_error("cannot empty " + devicePath);
        });
}

}  // namespace bench
