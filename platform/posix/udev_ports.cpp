// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/udev_ports.h"

#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/port_access.h"
#include "platform/posix/port_kind.h"
#include "platform/posix/udev_handles.h"

namespace platform {

namespace {

// Builds the port list from udev's database. ListUdevPorts scans the device classes named here and
// hands each device to DescribePort, which rejects it or fills a PortInfo with the help of
// functions that look through its links and parent devices. Strings are copied out of libudev, so
// the result outlives the handles.
const char* const kPortClasses[] = {"tty", "printer", "usbmisc"};
constexpr std::string_view kByIdPrefix = "/dev/serial/by-id/";

// libudev returns null for a property or attribute that is absent, and a std::string must not be
// built from null; absent therefore reads as empty.
std::string Text(const char* value) { return value != nullptr ? value : ""; }

std::string DriverAbove(udev_device* device) {
    for (; device != nullptr; device = udev_device_get_parent(device)) {
        // Continuing still steps to the parent, so a device on such a bus is passed over even when
        // it names a driver.
        if (IsDriverLayerBus(Text(udev_device_get_subsystem(device)))) continue;
        const std::string driver = Text(udev_device_get_driver(device));
        if (!driver.empty()) return driver;
    }
    return {};
}

std::string ByIdLink(udev_device* device) {
    for (udev_list_entry* link = udev_device_get_devlinks_list_entry(device); link != nullptr;
         link = udev_list_entry_get_next(link)) {
        const std::string name = Text(udev_list_entry_get_name(link));
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test: a link under /dev/serial/by-path/ fails it.
        if (name.rfind(kByIdPrefix, 0) == 0) return name;
    }
    return {};
}

void ReadUsbIdentity(udev_device* device, PortInfo& port) {
    // Owned by device, as every parent libudev returns.
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
    // The identity attributes belong to the whole USB device, not to the port or its interface. A
    // port with no such ancestor keeps these fields as PortInfo initialises them.
    if (usb == nullptr) return;
    port.vendorId = Text(udev_device_get_sysattr_value(usb, "idVendor"));
    port.productId = Text(udev_device_get_sysattr_value(usb, "idProduct"));
    port.manufacturer = Text(udev_device_get_sysattr_value(usb, "manufacturer"));
    port.product = Text(udev_device_get_sysattr_value(usb, "product"));
    port.serialNumber = Text(udev_device_get_sysattr_value(usb, "serial"));
}

std::optional<PortInfo> DescribePort(udev_device* device) {
    const std::string node = Text(udev_device_get_devnode(device));
    // Without a device node there is no path to open, so the device is no usable port.
    if (node.empty()) return std::nullopt;
    udev_device* parent = udev_device_get_parent(device);
    const auto kind =
        ClassifyPort(Text(udev_device_get_subsystem(device)), Text(udev_device_get_sysname(device)),
                     parent != nullptr, Text(udev_device_get_sysattr_value(device, "type")));
    if (!kind) return std::nullopt;

    PortInfo port;
    port.kind = *kind;
    port.devicePath = node;
    port.byIdPath = ByIdLink(device);
    // The search starts at the parent, not at the port's own device. A null parent skips the loop
    // and leaves the driver empty.
    port.driver = DriverAbove(parent);
    ReadUsbIdentity(device, port);
    const PortAccessCheck access = CheckPortAccess(node);
    port.access = access.access;
    port.accessGroup = access.group;
    return port;
}

}  // namespace

std::vector<PortInfo> ListUdevPorts() {
    std::vector<PortInfo> ports;
    const UdevContext context(udev_new());
    if (!context) return ports;
    const UdevEnumerate enumerate(udev_enumerate_new(context.get()));
    if (!enumerate) return ports;
    // Matches on several subsystems are alternatives: a device in any one of them is listed.
    for (const char* subsystem : kPortClasses)
        udev_enumerate_add_match_subsystem(enumerate.get(), subsystem);
    udev_enumerate_scan_devices(enumerate.get());
    for (udev_list_entry* entry = udev_enumerate_get_list_entry(enumerate.get()); entry != nullptr;
         entry = udev_list_entry_get_next(entry)) {
        const UdevDevice device(
            udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        // A device unplugged between the scan and this lookup yields null; it is skipped and the
        // rest are still listed.
        if (!device) continue;
        if (auto port = DescribePort(device.get())) ports.push_back(std::move(*port));
    }
    return ports;
}

}  // namespace platform
