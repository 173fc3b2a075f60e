#include "send/station.h"

#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "engine/destination_resolver.h"
#include "platform/device_events.h"
#include "platform/interruption_watch.h"
#include "platform/port_list.h"
#include "send/target_progress.h"
#include "send/target_transfer.h"

namespace sender {

namespace {

Target TargetFor(const StationDevice& device) {
    Target target;
    target.text = device.path + ":";
    target.destination = engine::DestinationResolver::Resolve(target.text);
    return target;
}

class Station {
  public:
    Station(const SendJob& job, const StationSettings& settings, const BoardEnded& ended,
            const BoardGone& gone)
        : job_(job), settings_(settings), ended_(ended), gone_(gone) {}
    ~Station() {
        for (std::thread& thread : threads_) thread.join();
    }
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // Looks at the devices once: forgets the boards that went away and starts the new ones.
    void Look() {
        const std::vector<StationDevice> present = PresentStationDevices(
            settings_.patterns, platform::ListPorts(), StationByIdDirectory());
        std::set<std::string> keys;
        for (const StationDevice& device : present) keys.insert(device.key);
        const std::lock_guard<std::mutex> lock(mutex_);
        for (auto board = flashed_.begin(); board != flashed_.end();) {
            if (keys.count(board->first) || busy_.count(board->first)) {
                ++board;
                continue;
            }
            if (gone_) gone_(board->second);
            board = flashed_.erase(board);
        }
        for (const StationDevice& device : present)
            if (!flashed_.count(device.key) && !busy_.count(device.key) && RoomForAnother())
                Start(device);
    }

    bool CountReached() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return settings_.count != 0 && results_.size() >= settings_.count;
    }

    // Waits for the boards in progress and returns every board's result.
    std::vector<TargetResult> Results() {
        for (std::thread& thread : threads_) thread.join();
        threads_.clear();
        return results_;
    }

  private:
    bool RoomForAnother() const { return settings_.count == 0 || started_ < settings_.count; }

    // The caller holds mutex_.
    void Start(const StationDevice& device) {
        busy_.insert(device.key);
        ++started_;
        TargetProgress& progress = progress_.emplace_back();
        threads_.emplace_back([this, device, &progress] { Flash(device, progress); });
    }

    void Flash(const StationDevice& device, TargetProgress& progress) {
        const Target target = TargetFor(device);
        TargetResult result = SendToTarget(job_, target, progress);
        if (result.usbSerial.empty()) result.usbSerial = device.serialNumber;
        if (result.byIdPath.empty()) result.byIdPath = device.byIdPath;
        ended_(device, target, result);
        const std::lock_guard<std::mutex> lock(mutex_);
        busy_.erase(device.key);
        flashed_.emplace(device.key, device);
        results_.push_back(result);
    }

    const SendJob& job_;
    const StationSettings& settings_;
    const BoardEnded& ended_;
    const BoardGone& gone_;

    std::mutex mutex_;
    std::set<std::string> busy_;
    // Boards that were flashed and have not gone away since, by key.
    std::map<std::string, StationDevice> flashed_;
    unsigned started_ = 0;
    std::vector<TargetResult> results_;
    std::deque<TargetProgress> progress_;
    std::vector<std::thread> threads_;
};

}  // namespace

StationOutcome RunStation(const SendJob& job, const StationSettings& settings,
                          const BoardEnded& ended, const BoardGone& gone,
                          const SourceCheck& recheck) {
    StationOutcome outcome;
    platform::DeviceEvents events;
    Station station(job, settings, ended, gone);
    while (!platform::InterruptionWatch::Requested() && !station.CountReached()) {
        outcome.stopped = recheck();
        if (!outcome.stopped.empty()) break;
        station.Look();
        events.WaitUpTo(settings.lookInterval, settings.lookInterval);
    }
    outcome.results = station.Results();
    return outcome;
}

}  // namespace sender
