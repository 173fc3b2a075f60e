// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "send/check/check_report.h"

namespace check {

// One finding, compiler style: "name:17:9: error: message", or "name: warning: message"
// for the file as a whole. A warning that applies to several lines says how many.
std::string FindingText(const std::string& displayName, const Finding& finding);

// Every kept finding, then "... and N more errors" when errors were left out.
std::vector<std::string> FindingLines(const CheckReport& report);

// What the file holds. S-records: size, records by type, data bytes and their address
// range, start address, header text. Altera tables: size and number of values.
std::vector<std::string> SummaryLines(const CheckReport& report);

// The verdict in words: "name: refused: 2 errors, 1 warning" or "name: can be sent".
std::string VerdictLine(const CheckReport& report);

}  // namespace check
