// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/port_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <tuple>

#include "platform/port_list_format.h"
#include "platform/port_order.h"
#include "platform/posix/udev_ports.h"
#include "platform/posix/udev_running.h"
#include "ports/sysfs_fixture.h"
#include "support/unprivileged.h"

namespace {

using platform::PortAccess;
using platform::PortInfo;
using platform::PortKind;

// Checks the port listing first against a made-up sysfs and /dev tree whose ports are known field
// by field, then against the real machine, where only agreement can be checked. The fixture tests
// hand their own roots to ListPorts; the machine tests use the defaults and compare the result
// with /sys/class or with a second reader. Ports are compared as tuples from Fields, and Describe
// puts the same ports into failure messages. Fields holds references into its argument, so the
// port must outlive the tuple.
auto Fields(const PortInfo& port) {
    return std::tie(port.kind, port.devicePath, port.byIdPath, port.vendorId, port.productId,
                    port.manufacturer, port.product, port.serialNumber, port.driver, port.access,
                    port.accessGroup);
}

// The formatter takes a list, so the port is wrapped in a list of one. front() relies on getting
// at least one line back.
std::string Describe(const PortInfo& port) { return platform::FormatPortLines({port}).front(); }

TEST(SysfsPorts, ListsEveryRealPortOfTheTreeWithItsIdentityInOrder) {
    const ports_testing::SysfsFixture fixture;
    // Only the node goes; the class entry in sysfs stays. The port must therefore still be listed,
    // with NoNode as its access.
    std::filesystem::remove(fixture.DevNode("ttyS0"));

    // Serial ports come before parallel ones, and each kind is in path order. The tree also holds
    // tty0, ttyS1 and hiddev0, which must not turn up here. The Arduino has an empty product
    // because the fixture writes no product file for it.
    const std::vector<PortInfo> expected = {
        {PortKind::Serial, "/dev/ttyACM0", "", "2341", "0043", "Arduino (www.arduino.cc)", "",
         "75830333", "cdc_acm", PortAccess::Allowed, ""},
        {PortKind::Serial, "/dev/ttyS0", "", "", "", "", "", "", "serial", PortAccess::NoNode, ""},
        {PortKind::Serial, "/dev/ttyUSB0",
         "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0", "0403", "6001", "FTDI",
         "FT232R USB UART", "A1B2C3", "ftdi_sio", PortAccess::Allowed, ""},
        {PortKind::Parallel, "/dev/lp0", "", "", "", "", "", "", "parport_pc", PortAccess::NoNode,
         ""},
        {PortKind::Parallel, "/dev/usb/lp1", "", "067b", "2305", "Prolific Technology Inc.",
         "IEEE-1284 Controller", "", "usblp", PortAccess::Allowed, ""},
    };
    const std::vector<PortInfo> ports = platform::ListPorts(fixture.Roots());
    // This must stop the test on a mismatch, because the loop below indexes both lists with one
    // counter.
    ASSERT_EQ(ports.size(), expected.size()) << [&] {
        std::string all;
        for (const PortInfo& port : ports) all += Describe(port) + "\n";
        return all;
    }();
    for (size_t index = 0; index < ports.size(); ++index)
        EXPECT_TRUE(Fields(ports[index]) == Fields(expected[index]))
            << "got      " << Describe(ports[index]) << "\nexpected " << Describe(expected[index]);
}

TEST(SysfsPorts, AnEmptyOrMissingTreeListsNothing) {
    testing_support::TempDir empty;
    // File only names a path, so neither root exists on disk.
    EXPECT_TRUE(platform::ListPorts({empty.File("sys"), empty.File("dev")}).empty());
}

// Root may open anything, so the user without access is an unprivileged child.
TEST(SysfsPorts, NamesTheGroupThatWouldGiveAccessToAUserWithout) {
    const ports_testing::SysfsFixture fixture;
    // Mode 0660 lets the owning group in, while 0600 shuts every group out. That gives one port a
    // group can open and one that no group membership helps with.
    ASSERT_EQ(::chmod(fixture.DevNode("ttyUSB0").c_str(), 0660), 0);
    ASSERT_EQ(::chmod(fixture.DevNode("ttyACM0").c_str(), 0600), 0);
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run a user that owns no node";
    // The child runs as another user and has to pass through this directory to reach either tree.
    ASSERT_EQ(::chmod(fixture.Base().c_str(), 0755), 0);

    // The child's verdict travels back as a number: 0 for success, 1 for a port not found, and 2,
    // 3 or 4 for the access check that failed.
    const int status = testing_support::RunUnprivileged([&] {
        const auto ports = platform::ListPorts(fixture.Roots());
        auto find = [&](const std::string& path) -> const PortInfo* {
            for (const PortInfo& port : ports)
                if (port.devicePath == path) return &port;
            return nullptr;
        };
        const PortInfo* usb = find("/dev/ttyUSB0");
        const PortInfo* acm = find("/dev/ttyACM0");
        const PortInfo* open = find("/dev/usb/lp1");
        if (usb == nullptr || acm == nullptr || open == nullptr) return 1;
        // Root created the node, so the group to be named is root's.
        if (usb->access != PortAccess::NeedsGroup || usb->accessGroup != "root") return 2;
        if (acm->access != PortAccess::Denied || !acm->accessGroup.empty()) return 3;
        if (open->access != PortAccess::Allowed) return 4;
        return 0;
    });
    EXPECT_EQ(status, 0);
}

// Whatever this machine has, the list agrees with the kernel's own classes and each line
// and JSON entry has its form.
TEST(MachinePorts, ListTheMachinesPortsInBothForms) {
    const auto ports = platform::ListPorts();
    const auto lines = platform::FormatPortLines(ports);
    const auto json = nlohmann::json::parse(platform::FormatPortsJson(ports));
    ASSERT_TRUE(json.is_array());
    ASSERT_EQ(json.size(), ports.size());
    // With no ports the text form still has one line, while the JSON form is an empty array. The
    // line count matches the port count only when there are ports.
    if (ports.empty()) {
        EXPECT_EQ(lines, std::vector<std::string>{"no serial or parallel port found"});
    } else {
        EXPECT_EQ(lines.size(), ports.size());
    }

    // The optional parts have a fixed order and two spaces before each, as in: /dev/ttyUSB0  usb
    // 0403:6001  manufacturer "FTDI"  driver ftdi_sio  may open. A stable name comes first when
    // there is one, with the device path in parentheses after it.
    const std::regex line(
        R"(^(/dev/serial/by-id/\S+ \()?/dev/\S+\)?(  parallel)?(  usb [0-9a-f]{4}:[0-9a-f]{4})?)"
        R"((  manufacturer ".*")?(  product ".*")?(  serial ".*")?(  driver \S+)?)"
        R"(  (may open|may not open|may not open: group \S+ gives access|no device node)$)");
    std::set<std::string> listed;
    // Counting ports rather than lines keeps the "no port found" message away from the pattern.
    for (size_t index = 0; index < ports.size(); ++index) {
        EXPECT_TRUE(std::regex_match(lines[index], line)) << lines[index];
        EXPECT_EQ(json[index]["path"], ports[index].devicePath);
        EXPECT_EQ(json[index]["accessible"], ports[index].access == PortAccess::Allowed);
        // Class entries have no directory part, so /dev/usb/lp1 is kept as lp1.
        listed.insert(std::filesystem::path(ports[index].devicePath).filename().string());
    }
    for (const char* subsystem : {"tty", "printer", "usbmisc"}) {
        std::error_code error;
        // With an error code the iterator of a missing class directory is simply empty instead of
        // throwing, so a machine without printers passes.
        for (const auto& entry :
             std::filesystem::directory_iterator(std::string("/sys/class/") + subsystem, error)) {
            const std::string name = entry.path().filename().string();
            // ttyS names are not demanded, since such a line can exist without hardware behind it.
            if (std::regex_match(name, std::regex("ttyUSB[0-9]+|ttyACM[0-9]+|lp[0-9]+"))) {
                EXPECT_TRUE(listed.count(name)) << name << " is on this machine but not listed";
            }
        }
    }
    // The opposite direction: a listed name has to exist in at least one of the three classes.
    for (const std::string& name : listed)
        EXPECT_TRUE(std::filesystem::exists("/sys/class/tty/" + name) ||
                    std::filesystem::exists("/sys/class/printer/" + name) ||
                    std::filesystem::exists("/sys/class/usbmisc/" + name))
            << name << " is listed but no port of the kernel's";
}

// libudev reads the same kernel tree whether or not its daemon runs: the two readers judge
// each other on every port this machine has. The stable names come from the daemon alone.
TEST(MachinePorts, UdevAndSysfsDescribeThePortsAlike) {
    auto fromUdev = platform::ListUdevPorts();
    auto fromSysfs = platform::ListSysfsPorts({});
    // The comparison goes by position, so both lists need the same order first.
    platform::SortPorts(fromUdev);
    platform::SortPorts(fromSysfs);
    ASSERT_EQ(fromUdev.size(), fromSysfs.size());
    for (size_t index = 0; index < fromUdev.size(); ++index) {
        // A copy, so that the stable name can be replaced while the failure message still shows
        // what udev reported.
        PortInfo udev = fromUdev[index];
        // Giving both sides the same value takes this one field out of the comparison when no
        // daemon could have supplied it.
        if (!platform::UdevRunning()) udev.byIdPath = fromSysfs[index].byIdPath;
        EXPECT_TRUE(Fields(udev) == Fields(fromSysfs[index]))
            << "udev  " << Describe(fromUdev[index]) << "\nsysfs " << Describe(fromSysfs[index]);
    }
}

}  // namespace
