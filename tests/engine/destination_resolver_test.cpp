// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/destination_resolver.h"

#include <gtest/gtest.h>

#include "platform/device_names.h"

namespace {

using engine::Destination;
using engine::DestinationResolver;
using Kind = engine::Destination::Kind;

// Pins down, in two tables, how a target text becomes a destination and how a device name becomes
// a system path. The resolver decides between local device and network host and trims the text;
// the path mapping then deals with the classic port names.
TEST(DestinationResolver, ResolvesTargetTexts) {
    struct Case {
        const char* target;
        Destination expected;
    };
    // A colon anywhere selects a local device and costs the text its last character, whatever that
    // is: "fwhost:23" gives "fwhost:2". Without a colon the text is a host, blanks kept, except
    // that an empty text means LPT1.
    const Case cases[] = {
        {"", {Kind::LocalDevice, "LPT1"}},
        {"LPT1:", {Kind::LocalDevice, "LPT1"}},
        {"LPT2:", {Kind::LocalDevice, "LPT2"}},
        {"PRN:", {Kind::LocalDevice, "PRN"}},
        {"COM1:", {Kind::LocalDevice, "COM1"}},
        {"C:\\out.txt", {Kind::LocalDevice, "C:\\out.tx"}},
        {"fwhost:23", {Kind::LocalDevice, "fwhost:2"}},
        {"/dev/ttyUSB0:", {Kind::LocalDevice, "/dev/ttyUSB0"}},
        {":", {Kind::LocalDevice, ""}},
        {"192.168.1.20", {Kind::NetworkHost, "192.168.1.20"}},
        {"fwhost", {Kind::NetworkHost, "fwhost"}},
        {" fwhost ", {Kind::NetworkHost, " fwhost "}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DestinationResolver::Resolve(c.target), c.expected) << c.target;
}

TEST(DevicePathFor, MapsClassicDeviceNamesInAnyCaseAndLeavesPathsAlone) {
    struct Case {
        const char* name;
        const char* path;
    };
    // Port numbers count from 1 and the system's from 0, so lpt9 is /dev/lp8. A name matches as a
    // whole with one digit from 1 to 9; LPT0, LPT10 and /tmp/LPT1 come back unchanged.
    const Case cases[] = {
        {"LPT1", "/dev/lp0"},
        {"lpt9", "/dev/lp8"},
        {"Lpt3", "/dev/lp2"},
        {"PRN", "/dev/lp0"},
        {"prn", "/dev/lp0"},
        {"COM1", "/dev/ttyS0"},
        {"com9", "/dev/ttyS8"},
        {"LPT0", "LPT0"},
        {"LPT10", "LPT10"},
        {"COM", "COM"},
        {"/tmp/LPT1", "/tmp/LPT1"},
        {"out.bin", "out.bin"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::DevicePathFor(c.name), c.path) << c.name;
}

}  // namespace
