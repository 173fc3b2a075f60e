// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

#include "send/check/finding_list.h"
#include "send/check/line_checker.h"

namespace check {

// Checks one line of the source, unless the file has been refused as a whole already.
// firstOfFile is set for the file's first line, which must not start with a byte-order mark.
void CheckSourceLine(FindingList& findings, LineChecker& checker, const char* bytes,
                     std::size_t length, std::uint64_t number, bool firstOfFile);

}  // namespace check
