// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/file_kind.h"
#include "send/exit_status.h"
#include "send/target.h"
#include "send/target_result.h"

namespace check {
struct CheckReport;
}

namespace sender {

// The version of the records' layout, in every record as "schema_version": raised when a field
// changes meaning or goes; new fields may be added without it.
inline constexpr int kSchemaVersion = 1;

// What every record of one run carries: the layout's and the program's versions, and an id
// that is the same in every record of the run and differs between runs.
struct RunIdentity {
    std::string runId;
    std::string version;
};

// A new run id: 128 random bits written as a UUID (version 4).
std::string NewRunId();

// Adds the run's identity to record and, for a record of one target, the target's index
// among the targets given (from 0).
void AddRunFields(nlohmann::json& record, const RunIdentity& run,
                  std::optional<std::size_t> targetIndex = std::nullopt);

// "flash" or "altera".
const char* KindName(engine::FileKind kind);

// What the target stands for: {"type": "device", "path": ...}, {"type": "host", "host": ...,
// "port": ...} or {"type": "output", "path": ...}.
nlohmann::json ResolvedObject(const Target& target);

// The object printed for one target when it ends.
nlohmann::json TargetObject(const Target& target, engine::FileKind kind,
                            const TargetResult& result);

// What a converted source was before it became S-records: {"format": ..., "sha256": ...}.
struct InputFacts {
    std::string format;
    std::string sha256;
};

// What the run as a whole came to, printed after every target's object.
struct RunSummary {
    std::string source;
    engine::FileKind kind = engine::FileKind::Flash;
    std::optional<std::uint64_t> size;
    std::optional<std::string> sha256;
    std::optional<std::uint64_t> streamBytes;
    // When the source was converted: what it was; sha256 and size are the S-records'.
    std::optional<InputFacts> input;
    const check::CheckReport* check = nullptr;  // when the file was checked
    std::vector<TargetResult> results;
    double seconds = 0;
    ExitStatus status = ExitStatus::Success;
    // Why nothing was sent, when the run ended before any target, and the word for it.
    std::string error;
    std::string errorKind;
    // Records the broker of --publish did not take; none without --publish.
    std::optional<std::size_t> unpublished;
};

nlohmann::json SummaryObject(const RunSummary& summary);

// What --log keeps of one target: when it ended (UTC), the source (absolute path, SHA-256,
// size, kind), the target, and how the transfer went.
struct LogFacts {
    std::string time;
    std::string sourcePath;
    std::optional<std::string> sha256;
    std::optional<std::uint64_t> size;
    engine::FileKind kind = engine::FileKind::Flash;
    std::optional<InputFacts> input;
};

nlohmann::json LogObject(const LogFacts& facts, const Target& target, const TargetResult& result);

// One object as one line of text, line end included; bytes that are not UTF-8 are escaped
// as \udcXX (see ReversibleJson) rather than making the line fail or being lost.
std::string JsonLine(const nlohmann::json& object);

}  // namespace sender
