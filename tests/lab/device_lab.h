// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "lab/child_process.h"
#include "lab/delay_link.h"
#include "lab/lab_reaper.h"
#include "lab/link_faults.h"
#include "lab/network_namespace.h"
#include "lab/verdict.h"

namespace lab {

// The shape of a device's link, each way.
struct LinkShape {
    std::chrono::milliseconds delay{0};
    std::chrono::milliseconds jitter{0};  // the delay varies uniformly within ± this
    double lossPercent = 0;
};

// The brindlecast-device this build made.
std::string DefaultSimulatorProgram();

struct DeviceSpec {
    std::string name;  // its host name in the sender's namespace; empty: "device<N>"
    LinkShape link;
    // Options of brindlecast-device that set its behaviour, such as {"--hold"}.
    std::vector<std::string> behaviour;
    std::uint16_t port = 666;
    // Keep no copy of the received bytes: the verdict's digest vouches for them.
    bool keepNoBytes = false;
};

struct LabOptions {
    std::string simulator = DefaultSimulatorProgram();  // the brindlecast-device to run
    // Leave the lab's directory (each device's received bytes, verdict and log) in place.
    bool keepFiles = false;
};

// One simulated device of a lab: a namespace of its own with one address on the lab's
// network, and brindlecast-device listening in it.
class Device {
  public:
    const std::string& Name() const { return name_; }
    const std::string& Address() const { return address_; }
    std::uint16_t Port() const { return port_; }
    const std::string& Namespace() const { return ns_.name; }
    const std::string& ReceivedPath() const { return receivedPath_; }
    const std::string& LogPath() const { return logPath_; }

    // What the latest connection delivered.
    std::string Received() const;
    std::optional<Verdict> LatestVerdict() const;
    // The verdict of the connection-th connection (or a later one), waiting at most timeout.
    std::optional<Verdict> WaitForVerdict(int connection, std::chrono::milliseconds timeout) const;

  private:
    friend class DeviceLab;

    int index_ = 0;
    std::string name_;
    std::string address_;
    std::string mac_;
    std::uint16_t port_ = 0;
    std::string directory_;
    std::string receivedPath_;
    std::string verdictPath_;
    std::string logPath_;
    NetworkNamespace ns_;
    LinkShape link_;
    std::vector<std::string> behaviour_;
    LinkFaults faults_;
    std::unique_ptr<DelayLink> delay_;
    ChildProcess simulator_;
};

// Simulated networked devices on this machine, none of whose traffic can reach a real
// interface: a hub namespace holds the lab's bridge; a sender namespace, with the one
// address the sender uses, and each device's namespace hang on it. Everything is made on
// construction and AddDevices and removed on destruction; a lab that ends without it is
// cleared by its reaper, and one the reaper missed by the next lab's sweep.
//
// Build and destroy a lab on one thread: the programs it starts end with that thread.
class DeviceLab {
  public:
    // Needs root. Raises a LabError that says why when the lab cannot be made.
    explicit DeviceLab(LabOptions options = {});
    ~DeviceLab();
    DeviceLab(const DeviceLab&) = delete;
    DeviceLab& operator=(const DeviceLab&) = delete;

    Device& AddDevice(DeviceSpec spec = {});
    // Makes the devices together: their links and programs are waited for at once.
    std::vector<Device*> AddDevices(std::vector<DeviceSpec> specs);

    const std::string& SenderNamespace() const { return sender_.name; }
    static const char* SenderAddress() { return "10.66.0.1"; }
    const std::string& Directory() const { return directory_; }

    // Link faults, in force until changed.
    void CutAfter(Device& device, std::uint64_t bytes);
    void Partition(Device& device);
    void Heal(Device& device);

    // Runs body on a thread in the sender's namespace and returns what it returns. Name
    // lookups there still read this machine's /etc/hosts; RunInSender gets the lab's names.
    template <class Body>
    auto InSender(Body&& body, std::chrono::milliseconds bound) -> std::invoke_result_t<Body>;

    // Runs a program in the sender's namespace with `ip netns exec`, which lays the lab's
    // hosts file (every device by name) over /etc/hosts; at most timeout.
    CommandResult RunInSender(const std::vector<std::string>& argv,
                              std::chrono::milliseconds timeout, const std::string& input = "");
    // The same for a program a person drives, on this terminal, for as long as it runs.
    int RunInSenderInteractively(const std::vector<std::string>& argv);

  private:
    std::string NamespaceName(const std::string& role) const;
    void BuildNetwork();
    void LayLinks(const std::vector<Device*>& devices);
    void StartSimulators(const std::vector<Device*>& devices);
    void WaitUntilReachable(const std::vector<Device*>& devices);
    void WriteHostsFile();
    void Apply(Device& device);
    void TearDown();

    LabOptions options_;
    int serial_ = 0;
    std::string directory_;
    std::unique_ptr<LabReaper> reaper_;
    NetworkNamespace hub_;
    NetworkNamespace sender_;
    std::vector<std::unique_ptr<Device>> devices_;
};

template <class Body>
auto DeviceLab::InSender(Body&& body, std::chrono::milliseconds bound)
    -> std::invoke_result_t<Body> {
    using Result = std::invoke_result_t<Body>;
    if constexpr (std::is_void_v<Result>) {
        RunInNamespace(sender_.fd.Get(), body, bound, "the sender");
    } else {
        std::optional<Result> result;
        RunInNamespace(
            sender_.fd.Get(), [&] { result.emplace(body()); }, bound, "the sender");
        return std::move(*result);
    }
}

}  // namespace lab
