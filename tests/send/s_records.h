// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace testing_support {

// One S-record of type with its address and data bytes, count and checksum worked out, as
// the format defines them; no line end.
inline std::string SRecord(int type, const std::vector<std::uint8_t>& addressAndData) {
    const unsigned count = static_cast<unsigned>(addressAndData.size()) + 1;
    unsigned sum = count;
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", count);
    std::string record = "S" + std::to_string(type) + hex;
    for (const std::uint8_t byte : addressAndData) {
        std::snprintf(hex, sizeof hex, "%02X", byte);
        record += hex;
        sum += byte;
    }
    std::snprintf(hex, sizeof hex, "%02X", ~sum & 0xFF);
    return record + hex;
}

// A small S-record file with CR LF line ends: a header, lines records of 16 data bytes from
// address 0 (S1, then S2 past FFFF), and a termination record.
inline std::string SRecordFile(int lines) {
    std::string file = SRecord(0, {0, 0, 'b', 'o', 'o', 't'}) + "\r\n";
    for (int i = 0; i < lines; ++i) {
        const unsigned address = 16u * static_cast<unsigned>(i);
        const bool wide = address > 0xFFFF;
        std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(address >> 8),
                                           static_cast<std::uint8_t>(address)};
        if (wide) bytes.insert(bytes.begin(), static_cast<std::uint8_t>(address >> 16));
        for (unsigned j = 0; j < 16; ++j) bytes.push_back(static_cast<std::uint8_t>(i * 7 + j));
        file += SRecord(wide ? 2 : 1, bytes) + "\r\n";
    }
    return file + SRecord(9, {0, 0}) + "\r\n";
}

}  // namespace testing_support
