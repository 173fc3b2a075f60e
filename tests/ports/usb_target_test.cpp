// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/usb_target.h"

#include <gtest/gtest.h>

#include "platform/file_error.h"

namespace {

using platform::FileError;
using platform::FileErrorCause;
using platform::PortInfo;

// Checks how a "usb:VID:PID[:SERIAL]" target is parsed and matched against a fixed list of ports,
// with no hardware involved. ResolveUsbTarget either returns a port from kPorts or throws a
// FileError, whose cause tells a target that is malformed or ambiguous (BadPath) from one that
// matches nothing (FileNotFound). The tests also pin the message texts, since these tell the user
// what to type instead. UsbPort fills in only the fields that matter to matching and to those
// messages.
PortInfo UsbPort(std::string path, std::string vendor, std::string product, std::string serial,
                 std::string byId = {}) {
    PortInfo port;
    port.devicePath = std::move(path);
    port.byIdPath = std::move(byId);
    port.vendorId = std::move(vendor);
    port.productId = std::move(product);
    port.serialNumber = std::move(serial);
    return port;
}

// Two single adapters with serial numbers, a two-port adapter whose ports share one, and
// two adapters of a kind that has none.
const std::vector<PortInfo> kPorts = {
    UsbPort("/dev/ttyS0", "", "", ""),
    UsbPort("/dev/ttyUSB0", "0403", "6001", "A1B2C3"),
    UsbPort("/dev/ttyUSB1", "0403", "6001", "D4E5F6"),
    UsbPort("/dev/ttyUSB2", "0403", "6010", "FT2232X"),
    UsbPort("/dev/ttyUSB3", "0403", "6010", "FT2232X"),
    UsbPort("/dev/ttyUSB4", "067b", "2303", "", "/dev/serial/by-id/usb-Prolific-if00-port0"),
    UsbPort("/dev/ttyUSB5", "067b", "2303", "", "/dev/serial/by-id/usb-Prolific-if00-port1"),
    UsbPort("/dev/ttyACM0", "2341", "0043", "75830333"),
};

// A null path means that resolving has to throw a FileError.
struct Resolution {
    const char* target;
    const char* path;
};

TEST(UsbTarget, ResolvesTheOnlyOrFirstMatchingPort) {
    // The prefix and the hex digits match in either case, and 403 is the same id as 0403. FT2232X
    // belongs to two ports, ttyUSB2 and ttyUSB3, and gives the first. 067B:2303 also has two
    // ports, but no serial number was given to choose an adapter, so it is refused.
    const Resolution cases[] = {
        {"usb:2341:0043", "/dev/ttyACM0"},         {"USB:2341:0043", "/dev/ttyACM0"},
        {"usb:0403:6001:D4E5F6", "/dev/ttyUSB1"},  {"usb:403:6001:A1B2C3", "/dev/ttyUSB0"},
        {"usb:0403:6010:FT2232X", "/dev/ttyUSB2"}, {"usb:067B:2303", nullptr},
    };
    for (const Resolution& row : cases) {
        SCOPED_TRACE(row.target);
        if (row.path == nullptr) {
            EXPECT_THROW(platform::ResolveUsbTarget(row.target, kPorts), FileError);
        } else {
            EXPECT_EQ(platform::ResolveUsbTarget(row.target, kPorts).devicePath, row.path);
        }
    }
}

TEST(UsbTarget, SeveralMatchesWithoutASerialNumberListTheCandidates) {
    try {
        (void)platform::ResolveUsbTarget("usb:0403:6001", kPorts);
        // FAIL records the failure and returns from the test; it throws nothing that the handler
        // below could catch.
        FAIL() << "two adapters match";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Cause(), FileErrorCause::BadPath);
        // Each candidate is followed by a target that would name it alone, here the same id with
        // the serial number added.
        EXPECT_EQ(error.Description(),
                  "\"usb:0403:6001\" contains an incorrect path.\n"
                  "More than one port has USB id 0403:6001; name one of them:\n"
                  "  /dev/ttyUSB0 (usb:0403:6001:A1B2C3)\n"
                  "  /dev/ttyUSB1 (usb:0403:6001:D4E5F6)");
    }
    try {
        (void)platform::ResolveUsbTarget("usb:067b:2303", kPorts);
        FAIL() << "two adapters match";
    } catch (const FileError& error) {
        // These two have no serial number to add, so their by-id paths are offered instead.
        EXPECT_NE(
            error.Description().find("  /dev/ttyUSB4 (/dev/serial/by-id/usb-Prolific-if00-port0)\n"
                                     "  /dev/ttyUSB5 (/dev/serial/by-id/usb-Prolific-if00-port1)"),
            std::string::npos)
            << error.Description();
    }
}

TEST(UsbTarget, NoMatchIsFileNotFoundNamingWhatWasSought) {
    // Serial numbers are compared exactly, unlike the hex ids: a1b2c3 does not find the adapter
    // A1B2C3.
    const std::pair<const char*, const char*> cases[] = {
        {"usb:1a86:7523", "No serial or parallel port has USB id 1a86:7523."},
        {"usb:0403:6001:ZZZ",
         "No serial or parallel port has USB id 0403:6001 and serial number \"ZZZ\"."},
        {"usb:0403:6001:a1b2c3",
         "No serial or parallel port has USB id 0403:6001 and serial number \"a1b2c3\"."},
    };
    for (const auto& [target, detail] : cases) {
        SCOPED_TRACE(target);
        try {
            (void)platform::ResolveUsbTarget(target, kPorts);
            // Records the failure without leaving the loop, so the remaining targets are still
            // tried.
            ADD_FAILURE() << "resolved";
        } catch (const FileError& error) {
            EXPECT_EQ(error.Cause(), FileErrorCause::FileNotFound);
            EXPECT_NE(error.Description().find(detail), std::string::npos) << error.Description();
        }
    }
}

TEST(UsbTarget, MalformedIdentitiesAreBadPathsThatShowTheForm) {
    // In turn: no ids, no product, an empty product, an empty vendor, five digits, a 0x prefix, a
    // digit that is not hex, and a serial number announced by its colon but left empty.
    for (const char* target : {"usb:", "usb:0403", "usb:0403:", "usb::6001", "usb:04030:6001",
                               "usb:0x03:6001", "usb:0403:60g1", "usb:0403:6001:"}) {
        SCOPED_TRACE(target);
        try {
            (void)platform::ParseUsbTarget(target);
            ADD_FAILURE() << "parsed";
        } catch (const FileError& error) {
            EXPECT_EQ(error.Cause(), FileErrorCause::BadPath);
            EXPECT_NE(error.Description().find("usb:VID:PID or usb:VID:PID:SERIAL"),
                      std::string::npos);
        }
    }
    // Ids are lowercased and padded to four digits, so AbC becomes 0abc and 1 becomes 0001.
    // Everything after the third colon is the serial number, further colons included.
    const auto identity = platform::ParseUsbTarget("usb:AbC:1:serial:with:colons");
    EXPECT_EQ(identity.vendorId, "0abc");
    EXPECT_EQ(identity.productId, "0001");
    EXPECT_EQ(identity.serialNumber, "serial:with:colons");
    // Only a leading usb: in any case counts, so a file whose name begins that way can still be
    // reached by writing ./ before it.
    EXPECT_TRUE(platform::IsUsbTarget("Usb:1:2"));
    EXPECT_FALSE(platform::IsUsbTarget("./usb:1:2"));
    EXPECT_FALSE(platform::IsUsbTarget("/dev/ttyUSB0:"));
}

}  // namespace
