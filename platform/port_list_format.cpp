// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/port_list_format.h"

#include <nlohmann/json.hpp>

namespace platform {

namespace {

using Json = nlohmann::ordered_json;

// Device strings come from the device and need not be UTF-8; what is not, is replaced.
std::string Dump(const Json& value, int indent = -1) {
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

// Writing the text as a JSON string escapes quotes, backslashes and control characters, so a line
// break inside a device's name shows as \n and the port keeps to one line.
std::string Quoted(const std::string& text) { return Dump(Json(text)); }

std::string AccessText(const PortInfo& port) {
    switch (port.access) {
        case PortAccess::Allowed:
            return "may open";
        case PortAccess::NeedsGroup:
            return "may not open: group " + port.accessGroup + " gives access";
        case PortAccess::Denied:
            return "may not open";
        case PortAccess::NoNode:
            return "no device node";
    }
    // Reached only by a value outside the four enumerators. With no default case, a compiler can
    // warn when a new one is left out above.
    return {};
}

std::string PortLine(const PortInfo& port) {
    std::string line =
        port.byIdPath.empty() ? port.devicePath : port.byIdPath + " (" + port.devicePath + ")";
    if (!port.friendlyName.empty()) line += "  name " + Quoted(port.friendlyName);
    if (port.kind == PortKind::Parallel) line += "  parallel";
    // The vendor ID alone decides whether the USB pair is shown.
    if (!port.vendorId.empty()) line += "  usb " + port.vendorId + ":" + port.productId;
    if (!port.manufacturer.empty()) line += "  manufacturer " + Quoted(port.manufacturer);
    if (!port.product.empty()) line += "  product " + Quoted(port.product);
    if (!port.serialNumber.empty()) line += "  serial " + Quoted(port.serialNumber);
    if (!port.driver.empty()) line += "  driver " + port.driver;
    return line + "  " + AccessText(port);
}

// Turns an empty string into null, so that a key stays in the object and readers can tell a
// missing value from a text.
Json TextOrNull(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }

}  // namespace

std::vector<std::string> FormatPortLines(const std::vector<PortInfo>& ports) {
    if (ports.empty()) return {kNoPortFound};
    std::vector<std::string> lines;
    for (const PortInfo& port : ports) lines.push_back(PortLine(port));
    return lines;
}

std::string FormatPortsJson(const std::vector<PortInfo>& ports) {
    Json list = Json::array();
    for (const PortInfo& port : ports) {
        // The ordered JSON type keeps the keys in the order written here; plain nlohmann::json
        // would sort them by name.
        Json object = {
            {"kind", port.kind == PortKind::Serial ? "serial" : "parallel"},
            {"path", port.devicePath},
            {"by_id", TextOrNull(port.byIdPath)},
            {"vendor_id", TextOrNull(port.vendorId)},
            {"product_id", TextOrNull(port.productId)},
            {"manufacturer", TextOrNull(port.manufacturer)},
            {"product", TextOrNull(port.product)},
            {"serial_number", TextOrNull(port.serialNumber)},
            {"driver", TextOrNull(port.driver)},
            {"accessible", port.access == PortAccess::Allowed},
            {"node_exists", port.access != PortAccess::NoNode},
            {"access_group", TextOrNull(port.accessGroup)},
        };
        // Unlike the keys above, this one is left out rather than set to null, and it comes last
        // when present.
        if (!port.friendlyName.empty()) object["friendly_name"] = port.friendlyName;
        list.push_back(std::move(object));
    }
    return Dump(list, 2);
}

}  // namespace platform
