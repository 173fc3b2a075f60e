// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/expected_stream.h"

namespace lab {

// Source files for sending to lab devices, and the streams they must arrive as.
struct LabSource {
    std::vector<std::string> lines;
    bool flash = true;

    // The file as a user has it: LF line ends.
    std::string FileBytes() const {
        std::string bytes;
        for (const std::string& line : lines) bytes += line + "\n";
        return bytes;
    }

    // The download stream as the device must receive it.
    std::string Framed() const {
        const std::string body = testing_support::WithCrLf(lines);
        return flash ? testing_support::FlashStream(body) : testing_support::AlteraStream(body);
    }

    // What the progress bar shows after the last line: line bytes against the file's size.
    std::uint64_t LineBytes() const {
        std::uint64_t total = 0;
        for (const std::string& line : lines) total += line.size();
        return total;
    }
};

// S1 records of 16 data bytes each, with right checksums, about bytes in all.
inline LabSource SRecordSource(std::uint64_t bytes) {
    LabSource source;
    for (std::uint32_t address = 0; source.lines.size() * 45 < bytes; address += 16) {
        char line[64];
        unsigned sum = 0x13 + ((address >> 8) & 0xff) + (address & 0xff);
        int length = std::snprintf(line, sizeof line, "S113%04X", address & 0xffff);
        for (unsigned i = 0; i < 16; ++i) {
            const unsigned value = (address + i * 7) & 0xff;
            sum += value;
            length += std::snprintf(line + length, sizeof line - length, "%02X", value);
        }
        std::snprintf(line + length, sizeof line - length, "%02X", ~sum & 0xff);
        source.lines.push_back(line);
    }
    source.lines.push_back("S9030000FC");
    return source;
}

// Rows of comma-separated decimal bytes, as an Altera table has them, about bytes in all.
inline LabSource AlteraSource(std::uint64_t bytes) {
    LabSource source;
    source.flash = false;
    std::uint64_t total = 0;
    for (unsigned row = 0; total < bytes; ++row) {
        std::string line;
        for (unsigned i = 0; i < 16; ++i) line += std::to_string((row * 31 + i * 17) & 0xff) + ",";
        total += line.size() + 1;
        source.lines.push_back(line);
    }
    return source;
}

}  // namespace lab
