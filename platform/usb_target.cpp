// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/usb_target.h"

#include <algorithm>
#include <cctype>

#include "platform/file_error.h"
#include "platform/port_list.h"

namespace platform {

namespace {

// Reads targets of the form usb:VID:PID[:SERIAL] and finds the port they name. Parsing brings both
// ids to four lower-case digits, the form PortInfo holds, so that resolving can compare them as
// plain strings. Failures leave as FileError, whose cause tells a port that is not there from a
// target that is malformed or ambiguous.
constexpr std::string_view kPrefix = "usb:";

std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative char values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

FileError BadForm(const std::string& target) {
    return FileError(FileErrorCause::BadPath, target, 0,
                     "A USB target is usb:VID:PID or usb:VID:PID:SERIAL with hexadecimal ids, "
                     "such as usb:0403:6001.");
}

// One to four hex digits, as four lower-case ones.
bool ReadHexId(const std::string& text, std::string& id) {
    // The limit of four also keeps 4 - text.size() below from wrapping round.
    if (text.empty() || text.size() > 4 ||
        !std::all_of(text.begin(), text.end(),
                     [](unsigned char c) { return std::isxdigit(c) != 0; }))
        return false;
    // Pads on the left: "403" becomes "0403" and "6A" becomes "006a".
    id = std::string(4 - text.size(), '0') + Lower(text);
    return true;
}

std::string IdsText(const UsbIdentity& identity) {
    return identity.vendorId + ":" + identity.productId;
}

std::string CandidateText(const PortInfo& port) {
    std::string text = port.devicePath;
    // The serial form can be given back as a target that tells this port from the others.
    if (!port.serialNumber.empty())
        text += " (usb:" + port.vendorId + ":" + port.productId + ":" + port.serialNumber + ")";
    else if (!port.byIdPath.empty())
        text += " (" + port.byIdPath + ")";
    return text;
}

}  // namespace

bool IsUsbTarget(std::string_view text) {
    return text.size() >= kPrefix.size() &&
           Lower(std::string(text.substr(0, kPrefix.size()))) == kPrefix;
}

UsbIdentity ParseUsbTarget(const std::string& target) {
    if (!IsUsbTarget(target)) throw BadForm(target);
    const std::string rest = target.substr(kPrefix.size());
    const size_t vendorEnd = rest.find(':');
    if (vendorEnd == std::string::npos) throw BadForm(target);
    const size_t productEnd = rest.find(':', vendorEnd + 1);
    UsbIdentity identity;
    // Without a second colon productEnd is npos, and the length is still large enough for substr
    // to run to the end: "0403:6001" has vendorEnd 4 and gives "6001".
    if (!ReadHexId(rest.substr(0, vendorEnd), identity.vendorId) ||
        !ReadHexId(rest.substr(vendorEnd + 1, productEnd - vendorEnd - 1), identity.productId))
        throw BadForm(target);
    if (productEnd != std::string::npos) {
        // The serial number is all that remains, further colons included, with its case kept.
        identity.serialNumber = rest.substr(productEnd + 1);
        // A closing colon with nothing after it, as in "usb:0403:6001:", is an error and not a
        // target without a serial number.
        if (identity.serialNumber.empty()) throw BadForm(target);
    }
    return identity;
}

PortInfo ResolveUsbTarget(const std::string& target, const std::vector<PortInfo>& ports) {
    const UsbIdentity identity = ParseUsbTarget(target);
    std::vector<const PortInfo*> matches;
    for (const PortInfo& port : ports) {
        if (port.vendorId != identity.vendorId || port.productId != identity.productId) continue;
        if (!identity.serialNumber.empty() && port.serialNumber != identity.serialNumber) continue;
        matches.push_back(&port);
    }
    if (matches.empty()) {
        std::string detail = "No serial or parallel port has USB id " + IdsText(identity);
        if (!identity.serialNumber.empty())
            detail += " and serial number \"" + identity.serialNumber + "\"";
        throw FileError(FileErrorCause::FileNotFound, target, 0, detail + ".");
    }
    // With a serial number given, several matches are no error and the first in the list's order
    // wins.
    if (matches.size() > 1 && identity.serialNumber.empty()) {
        std::string detail =
            "More than one port has USB id " + IdsText(identity) + "; name one of them:";
        for (const PortInfo* port : matches) detail += "\n  " + CandidateText(*port);
        throw FileError(FileErrorCause::BadPath, target, 0, detail);
    }
    return *matches.front();
}

std::string ResolveUsbTargetPath(const std::string& target) {
    return ResolveUsbTarget(target, ListPorts()).devicePath;
}

}  // namespace platform
