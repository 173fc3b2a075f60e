// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/station.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "engine/destination_opener.h"
#include "engine/destination_resolver.h"
#include "platform/device_events.h"
#include "platform/interruption_watch.h"
#include "platform/port_list.h"
#include "platform/socket_error_codes.h"
#include "send/target_progress.h"
#include "send/target_transfer.h"

namespace sender {

namespace {

constexpr std::chrono::milliseconds kProbeConnectTimeout{1000};

// The keys of network devices, beside those of serial ports.
constexpr char kNetworkKey[] = "network:";

// The resolver is given the device path with a colon added, so COM3 is passed as "COM3:".
Target TargetFor(const StationDevice& device) {
    Target target;
    target.text = device.path + ":";
    target.destination = engine::DestinationResolver::Resolve(target.text);
    return target;
}

// Serves each device on a thread of its own while one thread calls Look. A key is in busy_ while a
// worker has the device, then in flashed_ until the board goes away, and a device in neither may
// be started. A failed transfer also ends in flashed_, so that board is not tried again until it
// has been away.
class Station {
  public:
    // Keeps references only, so job, settings and both callbacks must outlive the station.
    Station(const SendJob& job, const StationSettings& settings, const BoardEnded& ended,
            const BoardGone& gone)
        : job_(job), settings_(settings), ended_(ended), gone_(gone) {}
    // The workers use the members, and destroying a std::thread that was not joined ends the
    // process.
    ~Station() { JoinAll(); }
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // Looks at the devices once: forgets the boards that went away and starts the new ones.
    void Look() {
        JoinFinished();
        // With as many network targets as patterns no pattern is left for serial ports, and
        // listing them is skipped.
        if (settings_.networkTargets.size() < settings_.patterns.size()) LookAtSerialPorts();
        LookAtNetworkDevices();
    }

    void LookAtSerialPorts() {
        // The ports are listed before the lock is taken, so that workers which finish meanwhile
        // need not wait for it.
        const std::vector<StationDevice> present = PresentStationDevices(
            settings_.patterns, platform::ListPorts(), StationByIdDirectory());
        std::set<std::string> keys;
        for (const StationDevice& device : present) keys.insert(device.key);
        const std::lock_guard<std::mutex> lock(mutex_);
        // A board stays when its port is still present, when a worker has it, or when it is a
        // network device, about which the port list says nothing. Any other is forgotten, and is
        // flashed again when it comes back.
        for (auto board = flashed_.begin(); board != flashed_.end();) {
            if (keys.count(board->first) || busy_.count(board->first) ||
                board->first.rfind(kNetworkKey, 0) == 0) {
                ++board;
                continue;
            }
            // Runs with mutex_ held, so a slow callback holds up the workers that want to record
            // their end.
            if (gone_) gone_(board->second);
            board = flashed_.erase(board);
        }
        for (const StationDevice& device : present)
            if (!flashed_.count(device.key) && !busy_.count(device.key) && RoomForAnother())
                Start(device);
    }

    // Network devices do not show up in a list, so a target not yet flashed is simply tried at
    // each look, and a flashed one is probed at intervals to learn whether it went away.
    void LookAtNetworkDevices() {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto now = std::chrono::steady_clock::now();
        for (const auto& [pattern, target] : settings_.networkTargets) {
            StationDevice device;
            device.path = target.Resolved();
            device.key = kNetworkKey + device.path;
            device.pattern = pattern;
            if (busy_.count(device.key)) continue;
            if (!flashed_.count(device.key)) {
                if (RoomForAnother()) StartNetwork(device, target);
            } else if (now - lastProbe_[device.key] >= settings_.probeInterval) {
                // A key without an entry starts at the clock's epoch, so the first probe is
                // normally due at once. The time noted is that of the start, not of the answer.
                lastProbe_[device.key] = now;
                // Keeps later looks from starting a second probe or a transfer while this one
                // runs.
                busy_.insert(device.key);
                // Copies device and target, since the loop's own are gone before the thread is
                // done.
                Spawn([this, device, target] { Probe(device, target); });
            }
        }
    }

    // Counts boards that ended, where RoomForAnother counts those started. With a count of 3, two
    // ended and one running, nothing new starts but the station goes on until the third ends.
    bool CountReached() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return settings_.count != 0 && results_.size() >= settings_.count;
    }

    // Waits for the boards in progress and returns every board's result.
    std::vector<TargetResult> Results() {
        // With all workers joined, results_ can be read without the lock.
        JoinAll();
        return results_;
    }

  private:
    // A count of 0 means no limit. The caller holds mutex_, which guards started_.
    bool RoomForAnother() const { return settings_.count == 0 || started_ < settings_.count; }

    // The caller holds mutex_.
    void Start(const StationDevice& device) {
        // Marked before the thread exists, so that the next look cannot start the same device
        // again.
        busy_.insert(device.key);
        ++started_;
        Spawn([this, device] { Flash(device); });
    }

    // Runs work on a thread of its own, joined once it has ended.
    template <typename Work>
    void Spawn(Work work) {
        // The flag is shared, so it lives as long as either the thread or its Worker entry needs
        // it. It is set as the thread's last step, which is why JoinFinished hardly waits. Work
        // must not let an exception out, since that would end the process.
        auto done = std::make_shared<std::atomic<bool>>(false);
        workers_.push_back({std::thread([work, done] {
                                work();
                                done->store(true);
                            }),
                            done});
    }
    // Only from the thread that spawns.
    void JoinFinished() {
        for (auto worker = workers_.begin(); worker != workers_.end();) {
            if (!worker->done->load()) {
                ++worker;
                continue;
            }
            worker->thread.join();
            worker = workers_.erase(worker);
        }
    }
    // Blocks until every worker has ended. Like JoinFinished it touches workers_ without a lock.
    void JoinAll() {
        for (Worker& worker : workers_) worker.thread.join();
        workers_.clear();
    }

    // The caller holds mutex_.
    void StartNetwork(const StationDevice& device, const Target& target) {
        busy_.insert(device.key);
        ++started_;
        Spawn([this, device, target] {
            TargetProgress progress;
            TargetResult result = SendToTarget(job_, target, progress);
            // Takes back the key and the place in the count, so the next look tries the device
            // again and nothing is reported.
            if (IsAbsent(result)) {
                const std::lock_guard<std::mutex> lock(mutex_);
                busy_.erase(device.key);
                --started_;
                return;
            }
            Ended(device, target, result);
        });
    }

    // A device still booting, or switched off, or a station stopped while it tried: nothing
    // was sent and nothing is to report.
    static bool IsAbsent(const TargetResult& result) {
        // Once any byte was delivered the same errors count as a real failure and are reported.
        return result.bytes == 0 &&
               (result.errorKind == "refused" || result.errorKind == "unreachable" ||
                result.errorKind == "timeout" || result.errorKind == "interrupted");
    }

    // Asks a flashed network device whether it is still up; one that refuses has rebooted.
    void Probe(const StationDevice& device, const Target& target) {
        // A copy, because other threads read the job's settings at the same time.
        engine::TransferSettings settings = job_.settings;
        settings.port = target.port;
        // No hook runs here to end the look on Ctrl-C: it is kept short instead.
        settings.limits.connectTimeout =
            std::min(settings.limits.connectTimeout, kProbeConnectTimeout);
        const engine::OpenedDestination opened =
            engine::OpenDestination(target.destination, settings);
        // Only these failures of the connect step show that the device went away. Any other
        // outcome, a timeout included, leaves it in flashed_ until a later probe.
        const bool refused = !opened.stream && opened.failedStep == engine::SocketStep::Connect &&
                             (opened.socketError == platform::wsa::kConnectionRefused ||
                              opened.socketError == platform::wsa::kHostUnreachable ||
                              opened.socketError == platform::wsa::kNetworkUnreachable);
        // Taken only after the connection attempt, which may last up to the timeout and would
        // otherwise block every look.
        const std::lock_guard<std::mutex> lock(mutex_);
        busy_.erase(device.key);
        if (!refused) return;
        if (gone_) gone_(device);
        // With the key out of flashed_, the next look may flash the device again.
        flashed_.erase(device.key);
    }

    // The callback runs on the worker's thread without the lock, so boards that end together call
    // it at the same time. The key stays in busy_ until it returns.
    void Ended(const StationDevice& device, const Target& target, const TargetResult& result) {
        ended_(device, target, result);
        const std::lock_guard<std::mutex> lock(mutex_);
        // Both sets change under one lock. If a look could fall between them, it would find the
        // key in neither and flash the board again.
        busy_.erase(device.key);
        flashed_.emplace(device.key, device);
        results_.push_back(result);
    }

    void Flash(const StationDevice& device) {
        const Target target = TargetFor(device);
        TargetProgress progress;
        TargetResult result = SendToTarget(job_, target, progress);
        // Fills in only what the transfer did not find out itself, from what the port list said.
        if (result.usbSerial.empty()) result.usbSerial = device.serialNumber;
        if (result.byIdPath.empty()) result.byIdPath = device.byIdPath;
        Ended(device, target, result);
    }

    const SendJob& job_;
    const StationSettings& settings_;
    const BoardEnded& ended_;
    const BoardGone& gone_;

    // Guards busy_, flashed_, lastProbe_, started_ and results_. It does not cover workers_, which
    // belongs to the thread that calls Look.
    std::mutex mutex_;
    std::set<std::string> busy_;
    // Boards that were flashed and have not gone away since, by key.
    std::map<std::string, StationDevice> flashed_;
    std::map<std::string, std::chrono::steady_clock::time_point> lastProbe_;
    // Boards begun, less the network devices that turned out to be absent.
    unsigned started_ = 0;
    std::vector<TargetResult> results_;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::list<Worker> workers_;
};

}  // namespace

// Rechecks the source before each look, so no new board starts once the file has changed. However
// the loop ends, transfers already running are finished and their results returned.
StationOutcome RunStation(const SendJob& job, const StationSettings& settings,
                          const BoardEnded& ended, const BoardGone& gone,
                          const SourceCheck& recheck) {
    StationOutcome outcome;
    platform::DeviceEvents events;
    Station station(job, settings, ended, gone);
    while (!platform::InterruptionWatch::Requested() && !station.CountReached()) {
        // An empty text means the source is unchanged; any other is the reason handed back to the
        // caller.
        outcome.stopped = recheck();
        if (!outcome.stopped.empty()) break;
        station.Look();
        events.WaitUpTo(settings.lookInterval, settings.lookInterval);
    }
    outcome.results = station.Results();
    return outcome;
}

}  // namespace sender
