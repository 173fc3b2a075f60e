// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/file_kind.h"

namespace check {

enum class Severity { Warning, Error };

// One thing the check found. line 0 stands for the file as a whole (then column is 0 too);
// lines and columns count from 1, columns in bytes.
struct Finding {
    Severity severity = Severity::Error;
    std::uint64_t line = 0;
    std::size_t column = 0;
    std::string message;
    // A warning is kept once, where it first applies; this is how many lines it applies to.
    std::uint64_t occurrences = 1;
};

// What an S-record file holds. Addresses are those of data bytes; highestAddress is the
// address of the last byte, so a single byte at 0100 gives 0100 to 0100.
struct SRecordSummary {
    std::array<std::uint64_t, 10> recordsByType{};  // index: the digit after 'S'
    std::uint64_t dataBytes = 0;
    std::optional<std::uint64_t> lowestAddress;
    std::optional<std::uint64_t> highestAddress;
    unsigned addressBytes = 2;                  // of the widest data record, for showing addresses
    std::optional<std::uint32_t> startAddress;  // from the first termination record
    unsigned startAddressBytes = 2;
    std::optional<std::string> header;  // the first S0 record's data, made printable
};

// What an Altera table holds.
struct TableSummary {
    std::uint64_t values = 0;
};

struct CheckReport {
    std::string displayName;
    engine::FileKind kind = engine::FileKind::Flash;
    std::uint64_t bytes = 0;
    std::uint64_t lines = 0;
    // The line ends among the lines: LFs, and those with a CR before, which the stream's
    // line ends replace.
    std::uint64_t lineFeeds = 0;
    std::uint64_t crLineFeeds = 0;

    // In file order, findings about the whole file last. Only the first errors up to the
    // limit are kept; errorCount counts them all, warningCount every line a warning applies to.
    std::vector<Finding> findings;
    std::uint64_t errorCount = 0;
    std::uint64_t warningCount = 0;

    SRecordSummary records;  // for Flash
    TableSummary table;      // for Altera

    // An error means the file must not be sent; warnings alone do not.
    bool Refused() const { return errorCount > 0; }
    std::uint64_t ErrorsNotShown() const;
};

}  // namespace check
