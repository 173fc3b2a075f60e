// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/device_lab.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "lab/lab_error.h"
#include "lab/stale_lab_sweep.h"

namespace lab {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using platform::UniqueFd;
using std::chrono::milliseconds;

namespace {

// The lab's network: the sender at .1, device N at .(10 + N), all in namespaces of the lab.
constexpr char kNetwork[] = "10.66.0.";
constexpr int kFirstDeviceHost = 10;
// Device indexes start at 1, so hosts run from .11 to .250, which stays inside the /24 and below
// its broadcast address .255.
constexpr int kMostDevices = 240;
constexpr char kSenderMac[] = "02:62:63:00:00:01";
constexpr milliseconds kStartBound{15'000};

// Index 1 gives 02:62:63:01:00:01 and index 240 gives 02:62:63:01:00:f0. The fourth byte is 01
// here and 00 in the sender's address, so the two cannot collide.
std::string DeviceMac(int index) {
    char text[32];
    std::snprintf(text, sizeof text, "02:62:63:01:%02x:%02x", (index >> 8) & 0xff, index & 0xff);
    return text;
}

// The name becomes both a directory name and a field of a hosts line, so slashes, blanks and line
// breaks are refused.
bool NameIsPlain(const std::string& name) {
    return !name.empty() && name.size() <= 63 &&
           name.find_first_not_of(
               "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.") ==
               std::string::npos;
}

// A file that cannot be opened reads as an empty string. Received() therefore returns nothing for
// a device that keeps no bytes, since its path is empty.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void RequireProgram(const std::string& name, const char* package) {
    if (!FindProgram(name))
        throw LabError(name + " is not installed; tools/install-deps.sh installs it (Debian " +
                       package + ")");
}

std::string MakeDirectory(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
    // mkdtemp overwrites the six X's in place, so on success pattern holds the name of the
    // directory it made.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw LabError("cannot make " + pattern + ": " + std::strerror(errno));
    return pattern;
}

void QuietIpv6(const NetworkNamespace& ns) {
    // Nothing in the lab speaks IPv6; its announcements would only add traffic to the links.
    WriteNetSetting(ns.fd.Get(), "ipv6/conf/all/disable_ipv6", "1");
    // "all" covers the interfaces there are; "default" is what interfaces added later start with,
    // and the links are laid after this call.
    WriteNetSetting(ns.fd.Get(), "ipv6/conf/default/disable_ipv6", "1");
}

bool HasDelay(const LinkShape& link) { return link.delay.count() > 0 || link.jitter.count() > 0; }

}  // namespace

std::string DefaultSimulatorProgram() { return LAB_DEVICE_PROGRAM; }

std::string Device::Received() const { return ReadWhole(receivedPath_); }

std::optional<Verdict> Device::LatestVerdict() const { return ReadVerdictFile(verdictPath_); }

// Polls the verdict file every 5 ms. The file is read before the clock is checked, so a zero
// timeout still gets one look. A later connection's number is accepted too, because waiting for an
// exact match could miss a verdict that has been replaced.
std::optional<Verdict> Device::WaitForVerdict(int connection, milliseconds timeout) const {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        std::optional<Verdict> verdict = LatestVerdict();
        if (verdict && verdict->connection >= connection) return verdict;
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(milliseconds(5));
    }
}

DeviceLab::DeviceLab(LabOptions options) : options_(std::move(options)) {
    // Counts the labs of this process. Together with the process id it keeps the names of two labs
    // apart, even when both exist at once.
    static std::atomic<int> serials{0};
    serial_ = ++serials;
    RequireProgram("ip", "iproute2");
    RequireProgram("nft", "nftables");
    if (::access(options_.simulator.c_str(), X_OK) != 0)
        throw LabError("the device simulator " + options_.simulator + " is not built");
    SweepStaleLabs();
    reaper_ = std::make_unique<LabReaper>();
    // With process id 4242 and the first lab, the name is the lab prefix, then "4242-1-", then six
    // random characters.
    directory_ = MakeDirectory(NamespaceName(""));
    // With keepFiles the reaper is not told of the directory, or it would remove what the caller
    // asked to keep.
    if (!options_.keepFiles) reaper_->WatchDirectory(directory_);
    try {
        BuildNetwork();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so what was built so
        // far is taken down here.
        TearDown();
        throw;
    }
}

DeviceLab::~DeviceLab() { TearDown(); }

// Also runs on a half-built lab, hence the checks on the hub's and sender's descriptors. The order
// matters: stop the known programs, kill what else runs in the namespaces while their descriptors
// are still open, close the descriptors, then remove the names.
void DeviceLab::TearDown() {
    std::vector<std::string> names;
    for (auto& device : devices_) {
        device->simulator_.Stop();
        device->delay_.reset();
        names.push_back(device->ns_.name);
    }
    for (const NetworkNamespace* ns : {&hub_, &sender_})
        if (ns->fd) names.push_back(ns->name);
    for (auto& device : devices_) KillProcessesIn(device->ns_.fd.Get());
    for (const NetworkNamespace* ns : {&hub_, &sender_})
        if (ns->fd) KillProcessesIn(ns->fd.Get());
    // Destroys the devices, which is why their namespace names were copied out first.
    devices_.clear();
    hub_.fd.Reset();
    sender_.fd.Reset();
    RemoveNamespaces(names);
    if (!options_.keepFiles) {
        // With an error_code, a failed removal is not thrown, which matters because this also runs
        // from the destructor.
        std::error_code ignored;
        fs::remove_all(directory_, ignored);
    }
    // Last, so that the reaper still stands by if this process dies during the steps above.
    reaper_.reset();
}

std::string DeviceLab::NamespaceName(const std::string& role) const {
    return kLabPrefix + std::to_string(::getpid()) + "-" + std::to_string(serial_) + "-" + role;
}

void DeviceLab::BuildNetwork() {
    const std::vector<std::string> names = {NamespaceName("hub"), NamespaceName("sender")};
    // Registered before they are made, so there is no moment at which a namespace exists that the
    // reaper has not been told of.
    for (const std::string& name : names) reaper_->WatchNamespace(name);
    std::vector<NetworkNamespace> made = MakeNamespaces(names);
    hub_ = std::move(made[0]);
    sender_ = std::move(made[1]);
    QuietIpv6(hub_);
    QuietIpv6(sender_);
    // The veth pair is made in the hub with its peer placed straight into the sender's namespace
    // as eth0, so this batch must run before the sender's, which gives eth0 its address.
    RunIpBatch(hub_.name, std::string("link set lo up\n"
                                      "link add br0 type bridge\n"
                                      "link set br0 up\n"
                                      "link add s0 type veth peer name eth0 address ") +
                              kSenderMac + " netns " + sender_.name +
                              "\n"
                              "link set s0 master br0 up\n");
    RunIpBatch(sender_.name, std::string("link set lo up\n"
                                         "addr add ") +
                                 SenderAddress() + "/24 dev eth0\nlink set eth0 up\n");
    WriteHostsFile();
}

Device& DeviceLab::AddDevice(DeviceSpec spec) {
    std::vector<DeviceSpec> specs;
    specs.push_back(std::move(spec));
    // The reference stays valid while the lab lives: devices_ holds pointers, so its growth does
    // not move a Device.
    return *AddDevices(std::move(specs)).front();
}

std::vector<Device*> DeviceLab::AddDevices(std::vector<DeviceSpec> specs) {
    if (devices_.size() + specs.size() > static_cast<std::size_t>(kMostDevices))
        throw LabError("a lab holds at most " + std::to_string(kMostDevices) + " devices");
    std::vector<std::unique_ptr<Device>> added;
    std::vector<std::string> names;
    for (DeviceSpec& spec : specs) {
        auto device = std::make_unique<Device>();
        // Counts on from the devices already there: with two in the lab, the first new one gets
        // index 3. Address, MAC, namespace and interface names all derive from it.
        device->index_ = static_cast<int>(devices_.size() + added.size() + 1);
        device->name_ = spec.name.empty() ? "device" + std::to_string(device->index_) : spec.name;
        if (!NameIsPlain(device->name_))
            throw LabError("a device name is letters, digits, '-' and '.': " + device->name_);
        device->address_ = kNetwork + std::to_string(kFirstDeviceHost + device->index_);
        device->mac_ = DeviceMac(device->index_);
        device->port_ = spec.port;
        device->directory_ = directory_ + "/" + device->name_;
        fs::create_directories(device->directory_);
        // An empty path makes StartSimulators leave out --received.
        if (!spec.keepNoBytes) device->receivedPath_ = device->directory_ + "/received.bin";
        device->verdictPath_ = device->directory_ + "/verdict.json";
        device->logPath_ = device->directory_ + "/device.log";
        device->link_ = spec.link;
        // Recorded now but put in force only after WaitUntilReachable, so the start-up probes do
        // not suffer the loss.
        device->faults_.lossPercent = spec.link.lossPercent;
        device->behaviour_ = std::move(spec.behaviour);
        device->ns_.name = NamespaceName("d" + std::to_string(device->index_));
        reaper_->WatchNamespace(device->ns_.name);
        names.push_back(device->ns_.name);
        added.push_back(std::move(device));
    }
    std::vector<NetworkNamespace> made = MakeNamespaces(names);
    std::vector<Device*> devices;
    // Handed to devices_ before links and programs are set up, so that TearDown finds these
    // devices if a later step throws. Moving the unique_ptr leaves the Device where it is, so the
    // raw pointers stay good.
    for (std::size_t i = 0; i < added.size(); ++i) {
        added[i]->ns_ = std::move(made[i]);
        devices.push_back(added[i].get());
        devices_.push_back(std::move(added[i]));
    }
    for (Device* device : devices) QuietIpv6(device->ns_);
    LayLinks(devices);
    StartSimulators(devices);
    WaitUntilReachable(devices);
    for (Device* device : devices)
        if (device->faults_.lossPercent > 0) Apply(*device);
    WriteHostsFile();
    return devices;
}

// Gathers the hub's and the sender's commands for all devices into one batch each. The hub's batch
// runs first because it creates the eth0 that each device's own batch then configures.
void DeviceLab::LayLinks(const std::vector<Device*>& devices) {
    std::string hub;
    std::string sender;
    for (const Device* device : devices) {
        const std::string n = std::to_string(device->index_);
        hub += "link add v" + n + " type veth peer name eth0 address " + device->mac_ + " netns " +
               device->ns_.name + "\n";
        if (HasDelay(device->link_)) {
            // v and tap a on a bridge of their own, tap b on the lab's: the wirefilter
            // between a and b carries every frame.
            hub += "link add l" + n + " type bridge\nlink set l" + n + " up\n";
            hub += "link set v" + n + " master l" + n + " up\n";
            hub += "tuntap add dev a" + n + " mode tap\ntuntap add dev b" + n + " mode tap\n";
            hub += "link set a" + n + " master l" + n + " up\n";
            hub += "link set b" + n + " master br0 up\n";
        } else {
            hub += "link set v" + n + " master br0 up\n";
        }
        // Permanent neighbour entries on both sides spare the lab address resolution, so the first
        // packet need not wait for an ARP exchange over a slow or lossy link.
        sender += "neigh replace " + device->address_ + " lladdr " + device->mac_ +
                  " dev eth0 nud permanent\n";
    }
    RunIpBatch(hub_.name, hub);
    for (const Device* device : devices) {
        RunIpBatch(device->ns_.name, "link set lo up\naddr add " + device->address_ +
                                         "/24 dev eth0\nlink set eth0 up\n"
                                         "neigh replace " +
                                         SenderAddress() + " lladdr " + kSenderMac +
                                         " dev eth0 nud permanent\n");
    }
    RunIpBatch(sender_.name, sender);
    // The hub's batch has made the taps by now, so the two programs can attach to them. They are
    // looked up here, not in the constructor, because a lab without delay does not need them.
    for (Device* device : devices) {
        if (!HasDelay(device->link_)) continue;
        if (!FindProgram("vde_switch") || !FindProgram("wirefilter"))
            throw LabError(
                "vde_switch and wirefilter are not installed; tools/install-deps.sh "
                "installs them (Debian vde-switch and vde-wirefilter)");
        const std::string n = std::to_string(device->index_);
        device->delay_ =
            std::make_unique<DelayLink>(hub_.fd.Get(), "a" + n, "b" + n, device->directory_,
                                        device->link_.delay, device->link_.jitter);
    }
}

// Starts all programs first and waits for them afterwards, so they come up side by side under one
// shared deadline. Each reports through a pipe of its own by writing a line that begins with
// "ready".
void DeviceLab::StartSimulators(const std::vector<Device*>& devices) {
    std::vector<UniqueFd> ready;
    for (Device* device : devices) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            throw LabError(std::string("pipe failed: ") + std::strerror(errno));
        ready.emplace_back(ends[0]);
        // Closed here at the end of each round, which leaves the program holding the write end. If
        // it dies before reporting, the read below gets end of file at once instead of waiting out
        // the deadline.
        const UniqueFd programEnd(ends[1]);
        Launch launch;
        launch.argv = {options_.simulator,
                       "--port",
                       std::to_string(device->port_),
                       "--verdict",
                       device->verdictPath_,
                       "--ready-fd",
                       "3"};
        if (!device->receivedPath_.empty())
            launch.argv.insert(launch.argv.end(), {"--received", device->receivedPath_});
        launch.argv.insert(launch.argv.end(), device->behaviour_.begin(), device->behaviour_.end());
        launch.networkNamespace = device->ns_.fd.Get();
        launch.outputPath = device->logPath_;
        launch.passed = {{programEnd.Get(), 3}};
        device->simulator_ = ChildProcess(launch);
    }
    const auto deadline = Clock::now() + kStartBound;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        // Rounded up so that 14.2 ms left waits 15 ms, not 14. Once the deadline has passed the
        // value is negative and is raised to 0 below, since poll takes a negative timeout as no
        // limit.
        const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
        pollfd pfd{ready[i].Get(), POLLIN, 0};
        // Zeroed and read one byte short, so the text stays terminated.
        char line[64] = {};
        const bool answered =
            ::poll(&pfd, 1, static_cast<int>(std::max<long long>(0, left.count()))) > 0 &&
            ::read(ready[i].Get(), line, sizeof line - 1) > 0 &&
            std::strncmp(line, "ready", 5) == 0;
        if (!answered)
            throw LabError("the device " + devices[i]->name_ +
                           " did not start listening: " + ReadWhole(devices[i]->logPath_));
    }
}

void DeviceLab::WaitUntilReachable(const std::vector<Device*>& devices) {
    // A connect to a port nobody listens on comes back refused only once frames pass the
    // whole link both ways, wirefilter included.
    InSender(
        [&] {
            // One deadline for all the devices. The thread's own bound is five seconds longer,
            // which gives an attempt under way at the deadline time to end and this error, which
            // names the device, a chance to be raised.
            const auto deadline = Clock::now() + kStartBound;
            for (const Device* device : devices) {
                // Must differ from the simulator's port, where the connect would be accepted
                // instead of refused and would reach the simulator as a connection.
                const std::uint16_t probePort = device->port_ == 9 ? 7 : 9;
                // The connection request and its refusal each cross the delay once: a delay of 100
                // ms with 20 ms jitter gives 2 * 120 + 300 = 540 ms.
                const milliseconds attempt =
                    2 * (device->link_.delay + device->link_.jitter) + milliseconds(300);
                for (;;) {
                    if (Clock::now() >= deadline)
                        throw LabError("the link to " + device->name_ + " did not come up");
                    // Non-blocking, so that poll limits the wait for the connect. A fresh socket
                    // each round sends a new request at once instead of waiting for the kernel to
                    // retransmit the old one.
                    UniqueFd probe(
                        ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
                    sockaddr_in address{};
                    address.sin_family = AF_INET;
                    address.sin_port = htons(probePort);
                    ::inet_pton(AF_INET, device->address_.c_str(), &address.sin_addr);
                    ::connect(probe.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
                    pollfd pfd{probe.Get(), POLLOUT, 0};
                    // Poll also wakes for a failed connect, so the outcome has to be read from
                    // SO_ERROR. Anything but a refusal, such as an unreachable host, leads to
                    // another try.
                    if (::poll(&pfd, 1, static_cast<int>(attempt.count())) > 0) {
                        int error = 0;
                        socklen_t length = sizeof error;
                        ::getsockopt(probe.Get(), SOL_SOCKET, SO_ERROR, &error, &length);
                        if (error == ECONNREFUSED) break;
                    }
                    std::this_thread::sleep_for(milliseconds(10));
                }
            }
        },
        kStartBound + milliseconds(5000));
}

void DeviceLab::WriteHostsFile() {
    // `ip netns exec` mounts the files under /etc/netns/<namespace> over those in /etc.
    const fs::path directory = fs::path("/etc/netns") / sender_.name;
    fs::create_directories(directory);
    // Rewritten whole from devices_ each time. Truncating keeps the same file, so programs already
    // running with it mounted see the new names too.
    std::ofstream hosts(directory / "hosts", std::ios::trunc);
    hosts << "127.0.0.1\tlocalhost\n::1\tlocalhost ip6-localhost ip6-loopback\n";
    hosts << SenderAddress() << "\tsender\n";
    for (const auto& device : devices_) hosts << device->address_ << "\t" << device->name_ << "\n";
    // Pushes the buffer out so that a full disk shows in the check below.
    hosts.flush();
    if (!hosts) throw LabError("cannot write " + (directory / "hosts").string());
}

void DeviceLab::Apply(Device& device) { ApplyLinkFaults(device.ns_, device.faults_); }

// Ends a partition, since the link has to carry bytes before it can be cut. The loss setting stays
// as it was.
void DeviceLab::CutAfter(Device& device, std::uint64_t bytes) {
    device.faults_.partitioned = false;
    device.faults_.cutAfterBytes = bytes;
    Apply(device);
}

// Leaves a byte limit set earlier in faults_; Heal is what clears it.
void DeviceLab::Partition(Device& device) {
    device.faults_.partitioned = true;
    Apply(device);
}

// Lifts the partition and the cut but not lossPercent, which belongs to the link's shape: a device
// made with 2 percent loss still has it after healing.
void DeviceLab::Heal(Device& device) {
    device.faults_.partitioned = false;
    device.faults_.cutAfterBytes.reset();
    Apply(device);
}

CommandResult DeviceLab::RunInSender(const std::vector<std::string>& argv, milliseconds timeout,
                                     const std::string& input) {
    Launch launch;
    // The arguments follow as separate elements, with no shell in between, so blanks and quotes in
    // them reach the program unchanged.
    launch.argv = {"ip", "netns", "exec", sender_.name};
    launch.argv.insert(launch.argv.end(), argv.begin(), argv.end());
    return RunCommand(launch, timeout, input);
}

int DeviceLab::RunInSenderInteractively(const std::vector<std::string>& argv) {
    Launch launch;
    launch.argv = {"ip", "netns", "exec", sender_.name};
    launch.argv.insert(launch.argv.end(), argv.begin(), argv.end());
    launch.inheritStandardStreams = true;
    // In a process group of its own the program would be in the terminal's background and be
    // stopped when it tried to read from it.
    launch.ownProcessGroup = false;
    return ChildProcess(launch).Wait();
}

}  // namespace lab
