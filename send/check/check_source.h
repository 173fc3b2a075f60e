// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "engine/file_kind.h"
#include "platform/shared_source.h"
#include "send/check/check_options.h"
#include "send/check/check_report.h"

namespace check {

// Checks source, read by position from offset 0 to its end, so that the caller can send from
// the same source afterwards. The file is read once, in one pass, and split into lines
// exactly as the sender splits them. displayName names the file in the report. A read
// failure raises a platform::FileError.
[[nodiscard]] CheckReport CheckSource(platform::SharedSource& source,
                                      const std::string& displayName, engine::FileKind kind,
                                      const CheckOptions& options = {});

// How many threads CheckSource takes for source: more than one only for a regular
// S-record file of at least kParallelFromBytes, as options.threads asks.
unsigned CheckThreads(const platform::SharedSource& source, engine::FileKind kind,
                      const CheckOptions& options);

}  // namespace check
