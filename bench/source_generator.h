// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace bench {

// Writes the source files the benchmarks send. Their content depends on the size asked for
// alone, so that every run sends the same bytes.
class SourceGenerator {
  public:
    // The bytes of one S-record line: "S3", count, address, data, checksum, CR LF.
    static constexpr std::uint64_t kRecordLineBytes = 80;

    // S3 records of 32 data bytes at rising addresses, 78 characters and CR LF each, as many
    // as fit in bytes with the S7 termination record after them (one at least). Returns the
    // file's size.
    static std::uint64_t WriteSRecords(const std::string& path, std::uint64_t bytes);

    // Lines of comma-separated decimal bytes with LF line ends, about bytes in all.
    static std::uint64_t WriteAlteraTable(const std::string& path, std::uint64_t bytes);

    // One line of lineBytes hexadecimal digits closed by CR LF.
    static std::uint64_t WriteSingleLine(const std::string& path, std::uint64_t lineBytes);
};

}  // namespace bench
