// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/sysfs_ports.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "platform/posix/port_access.h"
#include "platform/posix/port_kind.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// The port classes of /sys/class, each holding one link per device.
const char* const kPortClasses[] = {"tty", "printer", "usbmisc"};

// The first line of a sysfs attribute, or empty when it is absent.
std::string ReadAttribute(const fs::path& file) {
    // When the file cannot be opened, getline fails and leaves the line empty, so no separate
    // check is needed.
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// A value of the device's uevent, such as DEVNAME.
std::string UeventValue(const fs::path& deviceDir, const std::string& key) {
    std::ifstream in(deviceDir / "uevent");
    // The "=" belongs to the prefix so that a longer key with the same start does not match: for
    // DEVNAME, "DEVNAME=ttyS0" gives "ttyS0".
    const std::string prefix = key + "=";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    return {};
}

// The real path with every link followed, or empty when it does not exist or cannot be resolved;
// callers test for empty instead of catching an exception.
fs::path Resolved(const fs::path& path) {
    std::error_code error;
    const fs::path resolved = fs::canonical(path, error);
    return error ? fs::path() : resolved;
}

// Only the last part of the link's target counts: a driver link to "../../bus/usb/drivers/usblp"
// gives "usblp". Empty when there is no such link.
std::string LinkTargetName(const fs::path& link) {
    std::error_code error;
    const fs::path target = fs::read_symlink(link, error);
    return error ? std::string() : target.filename().string();
}

// The driver of the nearest device at or above deviceDir that has one, passing over the
// kernel's own layers.
std::string DriverAbove(fs::path deviceDir, const fs::path& devicesRoot) {
    // The parent of the root is the root itself, so without the root_path() test the walk would
    // never end when devicesRoot is empty or not above deviceDir.
    for (; !deviceDir.empty() && deviceDir != devicesRoot && deviceDir != deviceDir.root_path();
         deviceDir = deviceDir.parent_path()) {
        // The continue still runs the loop's step, so the search goes on with the parent
        // directory.
        if (IsDriverLayerBus(LinkTargetName(deviceDir / "subsystem"))) continue;
        const std::string driver = LinkTargetName(deviceDir / "driver");
        if (!driver.empty()) return driver;
    }
    return {};
}

// The USB device (the directory with idVendor) at or above deviceDir, if any.
std::optional<fs::path> UsbDeviceAbove(fs::path deviceDir, const fs::path& devicesRoot) {
    // A port's parent is often a USB interface such as "1-2:1.0", which has no idVendor; the step
    // up to "1-2" finds it.
    for (; !deviceDir.empty() && deviceDir != devicesRoot && deviceDir != deviceDir.root_path();
         deviceDir = deviceDir.parent_path())
        if (fs::exists(deviceDir / "idVendor")) return deviceDir;
    return std::nullopt;
}

// An attribute the device does not offer leaves its field empty.
void ReadUsbIdentity(const fs::path& usbDevice, PortInfo& port) {
    port.vendorId = ReadAttribute(usbDevice / "idVendor");
    port.productId = ReadAttribute(usbDevice / "idProduct");
    port.manufacturer = ReadAttribute(usbDevice / "manufacturer");
    port.product = ReadAttribute(usbDevice / "product");
    port.serialNumber = ReadAttribute(usbDevice / "serial");
}

// Each device node under devRoot that a link in serial/by-id names, mapped to that link.
std::map<fs::path, std::string> ByIdLinks(const fs::path& devRoot) {
    std::map<fs::path, std::string> links;
    std::error_code error;
    // With an error code given, a missing by-id directory yields no entries instead of an
    // exception, and the map stays empty.
    for (const auto& entry : fs::directory_iterator(devRoot / "serial" / "by-id", error)) {
        const fs::path node = Resolved(entry.path());
        // A dangling link resolves to empty and is skipped. When several links lead to one node,
        // emplace keeps the first one met.
        if (!node.empty())
            links.emplace(node, "/dev/serial/by-id/" + entry.path().filename().string());
    }
    return links;
}

// Gives nothing for an entry that does not resolve or that ClassifyPort() does not take for a
// port; ListSysfsPorts() then leaves it out.
std::optional<PortInfo> DescribePort(const std::string& subsystem, const fs::directory_entry& entry,
                                     const PortRoots& roots,
                                     const std::map<fs::path, std::string>& byId) {
    const fs::path classDevice = Resolved(entry.path());
    if (classDevice.empty()) return std::nullopt;
    const std::string kernelName = entry.path().filename().string();
    // Empty when the class device has no "device" link, that is, no hardware behind it; driver and
    // USB identity are then left unset.
    const fs::path parent = Resolved(classDevice / "device");
    const auto kind =
        ClassifyPort(subsystem, kernelName, !parent.empty(), ReadAttribute(classDevice / "type"));
    if (!kind) return std::nullopt;

    PortInfo port;
    port.kind = *kind;
    std::string nodeName = UeventValue(classDevice, "DEVNAME");
    // DEVNAME comes first because it can hold a subdirectory: a USB printer lp0 has "usb/lp0",
    // which the kernel name alone would miss.
    if (nodeName.empty()) nodeName = kernelName;
    // The reported path is under /dev whatever the roots are; the lookups below use the node under
    // roots.dev.
    port.devicePath = "/dev/" + nodeName;
    const fs::path node = fs::path(roots.dev) / nodeName;
    const fs::path devicesRoot = Resolved(fs::path(roots.sys) / "devices");
    if (!parent.empty()) {
        port.driver = DriverAbove(parent, devicesRoot);
        if (const auto usbDevice = UsbDeviceAbove(parent, devicesRoot))
            ReadUsbIdentity(*usbDevice, port);
    }
    // The map's keys are resolved paths, so the node is resolved too. A missing node resolves to
    // empty, which is never a key.
    if (const auto link = byId.find(Resolved(node)); link != byId.end())
        port.byIdPath = link->second;
    const PortAccessCheck access = CheckPortAccess(node.string());
    port.access = access.access;
    port.accessGroup = access.group;
    return port;
}

}  // namespace

std::vector<PortInfo> ListSysfsPorts(const PortRoots& roots) {
    const auto byId = ByIdLinks(roots.dev);
    std::vector<PortInfo> ports;
    for (const char* subsystem : kPortClasses) {
        // A class directory that is absent sets the error and gives no entries, so the other
        // classes are still listed.
        std::error_code error;
        for (const auto& entry :
             fs::directory_iterator(fs::path(roots.sys) / "class" / subsystem, error)) {
            if (auto port = DescribePort(subsystem, entry, roots, byId))
                ports.push_back(std::move(*port));
        }
    }
    return ports;
}

}  // namespace platform
