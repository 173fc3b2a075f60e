// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>

#include "platform/byte_source.h"
#include "send/check/finding_list.h"

namespace check {

// Reads the S-record file in source once or twice more, from offset 0, to find the data
// records that give an address a record before them gave already: an error when the bytes
// differ (a loader keeps whichever came last, srec_cat refuses the file), a warning when they
// are the same. Only for a file whose every line is an empty line or a whole record, as one
// the check has found no error in; addressBytes is how many address bytes the file's
// addresses are shown with. Memory grows with the number of separate address ranges and the
// bytes given twice; past kMostRanges or kMostRepeatedBytes the file is refused as too
// scattered to compare. A read failure raises a FileError.
// beforeRead, when set, is called before each read.
void CheckRepeatedAddresses(platform::ByteSource& source, std::size_t bufferSize,
                            unsigned addressBytes, FindingList& findings,
                            const std::function<void()>& beforeRead = {});

inline constexpr std::size_t kMostRanges = std::size_t{1} << 20;
inline constexpr std::size_t kMostRepeatedBytes = std::size_t{64} << 20;

}  // namespace check
