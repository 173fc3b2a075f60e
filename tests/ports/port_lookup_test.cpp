// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the listed port a target's path opens: by either of its names, or through a link
// to one, and nothing for a path that is no listed port.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/port_list.h"
#include "support/temp_dir.h"

namespace {

struct LookupCase {
    const char* name;
    const char* path;    // in the test's directory
    const char* serial;  // of the port found; nullptr for none
};

const LookupCase kCases[] = {
    {"ByDevicePath", "ttyUSB0", "A1B2C3"},
    {"ByIdName", "usb-FTDI_A1B2C3-if00-port0", "A1B2C3"},
    {"ThroughALink", "link-to-ttyACM0", "75830333"},
    {"NotListed", "notes.txt", nullptr},
    {"Missing", "ttyUSB9", nullptr},
};

class PortLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(PortLookup, FindsThePortThePathOpens) {
    testing_support::TempDir dir;
    platform::PortInfo ftdi;
    ftdi.devicePath = dir.Write("ttyUSB0", "");
    ftdi.byIdPath = dir.File("usb-FTDI_A1B2C3-if00-port0");
    std::filesystem::create_symlink(ftdi.devicePath, ftdi.byIdPath);
    ftdi.serialNumber = "A1B2C3";
    platform::PortInfo acm;
    acm.devicePath = dir.Write("ttyACM0", "");
    acm.serialNumber = "75830333";
    std::filesystem::create_symlink(acm.devicePath, dir.File("link-to-ttyACM0"));
    dir.Write("notes.txt", "");

    const auto found = platform::FindListedPort(dir.File(GetParam().path), {ftdi, acm});
    if (!GetParam().serial) {
        EXPECT_FALSE(found);
        return;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(found->serialNumber, GetParam().serial);
}

INSTANTIATE_TEST_SUITE_P(Paths, PortLookup, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LookupCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
