#include "bench/lab_benches.h"

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>

#include "bench/floor_writers.h"
#include "bench/silent_ui.h"
#include "engine/transfer_procedure.h"
#include "lab/device_lab.h"
#include "send/sha256.h"

namespace bench {

namespace {

std::string DigestOf(const std::string& bytes) {
    sender::Sha256 hash;
    hash.Update(bytes.data(), bytes.size());
    return hash.HexDigest();
}

using namespace std::chrono_literals;

// A run over the slow link takes about a second; this bounds one that hangs.
constexpr std::chrono::milliseconds kRunBound = 120s;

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
        if (connections_ == 0) return;
        const auto verdict = device_->WaitForVerdict(connections_, 30s);
        if (!verdict || verdict->connection != connections_)
            throw std::runtime_error("the lab device gave no verdict on connection " +
                                     std::to_string(connections_));
        if (!verdict->FramingSound() || verdict->bytes != source_.framed.Bytes().size() ||
            verdict->sha256 != digest_)
            throw std::runtime_error("the lab device did not get the framed stream: " +
                                     verdict->Summary());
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

}  // namespace

LabRoundTripTimings TimeLabRoundTrip50(const BenchSource& source, int repeats) {
    RoundTrip50 link(source);
    const auto check = [&] { link.CheckLatest(); };
    LabRoundTripTimings timings;
    timings.programAgainstBulk = TimePaired(
        repeats, [&] { link.Program(); }, [&] { link.Bulk(); }, check);
    timings.perWriteSeconds = TimeMedian(
        repeats, [&] { link.PerWrite(); }, check);
    link.CheckLatest();
    return timings;
}

}  // namespace bench
