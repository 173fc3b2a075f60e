// SPDX-License-Identifier: GPL-3.0-or-later
// The names the system gives its ports, in any letter case; a serial port of any number in
// the device namespace, where one numbered 10 or above must be opened, and named in messages
// by the name the user knows.
#include "platform/device_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DeviceNames, PortNamesOpenThePortsAndAnyOtherTextIsAPath) {
    struct Case {
        const char* name;
        const char* path;
        const char* shown;  // in messages
    };
    const Case cases[] = {
        {"COM1", "\\\\.\\COM1", "COM1"},
        {"com9", "\\\\.\\COM9", "COM9"},
        {"COM10", "\\\\.\\COM10", "COM10"},
        {"Com256", "\\\\.\\COM256", "COM256"},
        {"\\\\.\\com8", "\\\\.\\com8", "COM8"},
        {"lpt1", "LPT1", "LPT1"},
        {"LPT9", "LPT9", "LPT9"},
        {"prn", "PRN", "PRN"},
        {"COM0", "COM0", "COM0"},
        {"COM01", "COM01", "COM01"},
        {"COM", "COM", "COM"},
        {"COM1x", "COM1x", "COM1x"},
        {"LPT10", "LPT10", "LPT10"},
        {"LPT0", "LPT0", "LPT0"},
        {"C:\\out.txt", "C:\\out.txt", "C:\\out.txt"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::DevicePathFor(c.name), c.path) << c.name;
        EXPECT_EQ(platform::DeviceNameFor(c.name), c.shown) << c.name;
    }
}

}  // namespace
