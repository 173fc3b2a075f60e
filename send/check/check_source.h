#pragma once

#include <string>

#include "engine/file_kind.h"
#include "send/check/check_options.h"
#include "send/check/check_report.h"

namespace check {

// Checks the file open on fd, read from offset 0 to its end with pread, so that its file
// position does not move and the caller can send from the same descriptor afterwards. The
// file is read once, in one pass, and split into lines exactly as the sender splits them.
// displayName names the file in the report and in errors. A read failure raises a
// platform::FileError naming displayName.
[[nodiscard]] CheckReport CheckSource(int fd, const std::string& displayName, engine::FileKind kind,
                                      const CheckOptions& options = {});

// How many threads CheckSource takes for the file open on fd: more than one only for an
// S-record file of at least kParallelFromBytes, as options.threads asks.
unsigned CheckThreads(int fd, engine::FileKind kind, const CheckOptions& options);

}  // namespace check
