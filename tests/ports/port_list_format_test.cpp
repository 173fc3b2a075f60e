// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/port_list_format.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using platform::PortAccess;
using platform::PortInfo;
using platform::PortKind;

// The fields are filled by position: kind, path, by-id link, vendor and product ids, manufacturer,
// product, serial number, driver, access and group. Most are plain strings, so two swapped values
// would still compile and show only in the expected output.
const PortInfo kAdapter{PortKind::Serial,
                        "/dev/ttyUSB0",
                        "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0",
                        "0403",
                        "6001",
                        "FTDI",
                        "FT232R USB UART",
                        "A1B2C3",
                        "ftdi_sio",
                        PortAccess::NeedsGroup,
                        "dialout"};
// Empty strings stand for what is unknown: the text line leaves them out, and the JSON has null in
// their place.
const PortInfo kUart{PortKind::Serial, "/dev/ttyS0",        "", "", "", "", "", "",
                     "serial",         PortAccess::Allowed, ""};
const PortInfo kPrinterPort{PortKind::Parallel, "/dev/lp0", "", "", "", "", "", "", "",
                            PortAccess::NoNode, ""};

TEST(PortLines, OneLinePerPortWithWhatIsKnownOfIt) {
    // Adjacent string literals join, so the first three rows are one element and the vector has
    // three, one per port. With a by-id link the path follows in brackets; without one it stands
    // alone.
    const std::vector<std::string> expected = {
        "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0 (/dev/ttyUSB0)"
        "  usb 0403:6001  manufacturer \"FTDI\"  product \"FT232R USB UART\"  serial \"A1B2C3\""
        "  driver ftdi_sio  may not open: group dialout gives access",
        "/dev/ttyS0  driver serial  may open",
        "/dev/lp0  parallel  no device node",
    };
    EXPECT_EQ(platform::FormatPortLines({kAdapter, kUart, kPrinterPort}), expected);
}

TEST(PortLines, NoPortIsSaidSo) {
    EXPECT_EQ(platform::FormatPortLines({}),
              std::vector<std::string>{"no serial or parallel port found"});
    // A program reading the JSON gets an empty array and not the sentence meant for people.
    EXPECT_EQ(platform::FormatPortsJson({}), "[]");
}

TEST(PortJson, EachPortAnObjectWithNullForWhatIsUnknown) {
    // Both sides are compared as parsed values, so spacing and the order of keys do not matter.
    const auto json = nlohmann::json::parse(platform::FormatPortsJson({kAdapter, kPrinterPort}));
    const auto expected = nlohmann::json::parse(R"([
        {"kind": "serial", "path": "/dev/ttyUSB0",
         "by_id": "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0",
         "vendor_id": "0403", "product_id": "6001", "manufacturer": "FTDI",
         "product": "FT232R USB UART", "serial_number": "A1B2C3", "driver": "ftdi_sio",
         "accessible": false, "node_exists": true, "access_group": "dialout"},
        {"kind": "parallel", "path": "/dev/lp0", "by_id": null, "vendor_id": null,
         "product_id": null, "manufacturer": null, "product": null, "serial_number": null,
         "driver": null, "accessible": false, "node_exists": false, "access_group": null}
    ])");
    EXPECT_EQ(json, expected);
}

// A device names itself in whatever bytes it likes; the output stays valid in both forms.
TEST(PortJson, TextsThatAreNotUtf8AreReplacedNotFatal) {
    PortInfo odd = kUart;
    // The byte E9 is an accented e in Latin-1, but in UTF-8 it must be followed by continuation
    // bytes, and here a space follows. It becomes the replacement character U+FFFD, the bytes EF
    // BF BD.
    odd.product = "Caf\xe9 \"port\"";
    const auto json = nlohmann::json::parse(platform::FormatPortsJson({odd}));
    EXPECT_EQ(json[0]["product"], "Caf\xef\xbf\xbd \"port\"");
    // In the text line the quotes inside the name are escaped with a backslash, so they cannot be
    // taken for the end of the quoted value.
    EXPECT_NE(
        platform::FormatPortLines({odd}).front().find("product \"Caf\xef\xbf\xbd \\\"port\\\"\""),
        std::string::npos);
}

}  // namespace
