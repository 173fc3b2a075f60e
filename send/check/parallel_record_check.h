// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

#include "send/check/finding_list.h"
#include "send/check/line_scanner.h"
#include "send/check/s_record_checker.h"
#include "send/check/source_bytes.h"

namespace check {

struct ParallelCheck {
    std::size_t bufferSize;
    std::size_t errorLimit;
    bool strict;
    unsigned threads;
};

// Reads an S-record file as ScanLines reads it, in the same pieces, and checks the lines of
// each piece on one of several threads, which mostly read their pieces themselves too, while
// this thread finds where each piece's lines end and hands every byte to bytes in file order. What
// the pieces found is put together in file order into findings and checker, which end up as they
// would after ScanLines had fed them every line itself: where a piece's lines depend on records
// before it in a way it could not know (a count record, a header record, records after a
// termination record), that piece is checked again here in order. Memory grows with twice the
// number of threads times the buffer, and the longest line.
ScanTotals CheckRecordsInParallel(platform::ByteSource& source, const ParallelCheck& how,
                                  SourceBytes& bytes, FindingList& findings,
                                  SRecordChecker& checker);

}  // namespace check
