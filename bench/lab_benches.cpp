// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/lab_benches.h"

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/floor_writers.h"
#include "bench/silent_ui.h"
#include "engine/transfer_procedure.h"
#include "lab/device_lab.h"
#include "platform/sha256.h"

namespace bench {

namespace {

std::string DigestOf(const std::string& bytes) {
    platform::Sha256 hash;
    hash.Update(bytes.data(), bytes.size());
    return hash.HexDigest();
}

using namespace std::chrono_literals;

// A run over the slow link takes about a second; this bounds one that hangs.
constexpr std::chrono::milliseconds kRunBound = 120s;

// The device's verdict on its connection-th connection: the framed stream, whole and exact.
void RequireStream(const lab::Device& device, int connection, const BenchSource& source,
                   const std::string& digest) {
    const auto verdict = device.WaitForVerdict(connection, 30s);
    if (!verdict || verdict->connection != connection)
        throw std::runtime_error("the lab device " + device.Name() +
                                 " gave no verdict on connection " + std::to_string(connection));
    if (!verdict->FramingSound() || verdict->bytes != source.framed.Bytes().size() ||
        verdict->sha256 != digest)
        throw std::runtime_error("the lab device " + device.Name() +
                                 " did not get the framed stream: " + verdict->Summary());
}

// One device behind the link, and every sender run against it from the sender's namespace.
class RoundTrip50 {
  public:
    explicit RoundTrip50(const BenchSource& source)
        : source_(source), digest_(DigestOf(source.framed.Bytes())) {
        lab::DeviceSpec spec;
        spec.link.delay = 25ms;
        spec.keepNoBytes = true;
        device_ = &lab_.AddDevice(spec);
    }

    void Program() {
        SilentUi ui;
        Send([&] {
            engine::TransferSettings settings;
            settings.port = device_->Port();
            engine::TransferProcedure(settings).Run(device_->Address(), source_.path, ui);
        });
        if (!ui.lastMessage.empty())
            throw std::runtime_error("the program showed \"" + ui.lastMessage + "\"");
    }

    void Bulk() {
        Send([&] {
            const platform::UniqueFd socket = Connect(device_->Address(), device_->Port());
            const std::string& bytes = source_.framed.Bytes();
            SendInBlocks(socket.Get(), bytes, bytes.size());
            FinishSending(socket.Get());
        });
    }

    void PerWrite() {
        Send([&] {
            const platform::UniqueFd socket = Connect(device_->Address(), device_->Port());
            SendEachWrite(socket.Get(), source_.framed);
            FinishSending(socket.Get());
        });
    }

    // The device's word on the latest connection: the stream, whole and exact. Called
    // before each run and after the last, outside the timed part.
    void CheckLatest() const {
        if (connections_ > 0) RequireStream(*device_, connections_, source_, digest_);
    }

  private:
    void Send(const std::function<void()>& sender) {
        ++connections_;
        lab_.InSender(sender, kRunBound);
    }

    const BenchSource& source_;
    std::string digest_;
    lab::DeviceLab lab_;
    const lab::Device* device_ = nullptr;
    int connections_ = 0;
};

// Devices behind links of 20 ms round trip, and brindlecast-send run against some of them
// from the sender's namespace, as a user runs it there.
class Fanout20 {
  public:
    Fanout20(std::string sendProgram, const BenchSource& source)
        : sendProgram_(std::move(sendProgram)),
          source_(source),
          digest_(DigestOf(source.framed.Bytes())) {
        lab::DeviceSpec spec;
        spec.link.delay = 10ms;
        spec.keepNoBytes = true;
        devices_ = lab_.AddDevices(std::vector<lab::DeviceSpec>(kLabFanoutDevices, spec));
        connections_.assign(devices_.size(), 0);
    }

    void All() { Send(devices_.size()); }
    void One() { Send(1); }

    // Every device of the latest run has the stream. Called before each run and after the
    // last, outside the timed part.
    void CheckLatest() {
        for (std::size_t i = 0; i < latest_; ++i)
            RequireStream(*devices_[i], connections_[i], source_, digest_);
        latest_ = 0;
    }

  private:
    void Send(std::size_t count) {
        std::vector<std::string> argv = {sendProgram_, "-q", source_.path};
        for (std::size_t i = 0; i < count; ++i) {
            argv.push_back(devices_[i]->Address());
            ++connections_[i];
        }
        latest_ = count;
        const lab::CommandResult result = lab_.RunInSender(argv, kRunBound);
        if (!result.Succeeded())
            throw std::runtime_error("brindlecast-send to " + std::to_string(count) +
                                     " lab devices " + result.Ending() + ": " + result.errors);
    }

    std::string sendProgram_;
    const BenchSource& source_;
    std::string digest_;
    lab::DeviceLab lab_;
    std::vector<lab::Device*> devices_;
    std::vector<int> connections_;  // made so far, per device
    std::size_t latest_ = 0;        // the devices the latest run sent to: the first so many
};

}  // namespace

PairedTiming TimeLabFanout(const std::string& sendProgram, const BenchSource& source, int repeats) {
    Fanout20 fanout(sendProgram, source);
    const PairedTiming timing =
        TimePaired(
            repeats, [&] { fanout.All(); }, [&] { fanout.One(); }, [&] { fanout.CheckLatest(); },
            Measure::kWallTime);
    fanout.CheckLatest();
    return timing;
}

LabRoundTripTimings TimeLabRoundTrip50(const BenchSource& source, int repeats) {
    RoundTrip50 link(source);
    const auto check = [&] { link.CheckLatest(); };
    LabRoundTripTimings timings;
    timings.programAgainstBulk = TimePaired(
        repeats, [&] { link.Program(); }, [&] { link.Bulk(); }, check, Measure::kWallTime);
    timings.perWriteSeconds = TimeMedian(
        repeats, [&] { link.PerWrite(); }, check);
    link.CheckLatest();
    return timings;
}

}  // namespace bench
