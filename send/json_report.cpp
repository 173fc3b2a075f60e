// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/json_report.h"

#include <cstdio>
#include <random>

#include "send/check/check_report.h"
#include "send/reversible_json.h"

namespace sender {

namespace {

// Builds a run's JSON records: one for a target, one for the log and a summary. TargetObject and
// LogObject both start from OutcomeObject and add their own fields, so the shared part cannot
// drift apart, while SummaryObject counts successes from the stored results. AddRunFields stamps a
// record with the run's identity as a separate step, which must come before JsonLine turns the
// object into text. OrNull writes a missing value as null, so its key stays in the record.
nlohmann::json OrNull(const std::string& text) {
    return text.empty() ? nlohmann::json(nullptr) : nlohmann::json(text);
}

// Only an absent value gives null here: a present 0 or empty string is kept, unlike in the text
// overload above.
template <typename T>
nlohmann::json OrNull(const std::optional<T>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

const char* SeverityName(check::Severity severity) {
    return severity == check::Severity::Error ? "error" : "warning";
}

nlohmann::json CheckObject(const check::CheckReport& report) {
    // Made an array explicitly, so that a report without findings gives [] and not null.
    nlohmann::json findings = nlohmann::json::array();
    for (const check::Finding& finding : report.findings)
        findings.push_back({{"severity", SeverityName(finding.severity)},
                            {"line", finding.line},
                            {"column", finding.column},
                            {"message", finding.message},
                            {"occurrences", finding.occurrences}});
    // The JSON library reads a braced list of pairs that each begin with a string as an object.
    return {{"refused", report.Refused()},
            {"errors", report.errorCount},
            {"warnings", report.warningCount},
            {"lines", report.lines},
            {"findings", findings}};
}

// A network target's bytes are what the device acknowledged; what was sent is beside them.
nlohmann::json InputObject(const std::optional<InputFacts>& input) {
    if (!input) return nullptr;
    return {{"format", input->format}, {"sha256", input->sha256}};
}

// What both kinds of a target's record, --json's and --log's, say of how its transfer went.
nlohmann::json OutcomeObject(const Target& target, const TargetResult& result) {
    // The status goes through Code, so a target interrupted by SIGTERM reports 143, not the enum's
    // 130.
    nlohmann::json record = {{"target", target.text},
                             {"resolved", ResolvedObject(target)},
                             {"bytes", result.bytes},
                             {"seconds", result.seconds},
                             {"result", result.Succeeded() ? "ok" : "error"},
                             {"error", OrNull(result.error)},
                             {"status", Code(result.status)},
                             {"error_kind", OrNull(result.errorKind)},
                             {"usb_serial", OrNull(result.usbSerial)},
                             {"by_id", OrNull(result.byIdPath)}};
    // A network target's bytes are what the device acknowledged, beside what was sent.
    if (result.bytesSent) {
        // Without bytesSent both keys are absent rather than null, so a reader must test for them.
        record["bytes_acknowledged"] = result.bytes;
        record["bytes_sent"] = *result.bytesSent;
    }
    return record;
}

}  // namespace

std::string NewRunId() {
    std::random_device entropy;
    std::uint32_t words[4];
    // Four 32-bit words make the 128 bits; the next two lines then fix six of them.
    for (std::uint32_t& word : words) word = entropy();
    // Replaces bits 12 to 15 with 4: 0x12345678 becomes 0x12344678, printed as 1234-4678, so the
    // third group starts with the version.
    words[1] = (words[1] & 0xffff0fffu) | 0x00004000u;  // version 4
    words[2] = (words[2] & 0x3fffffffu) | 0x80000000u;  // the RFC 4122 variant
    // 32 hex digits and four hyphens take 36 characters, plus the terminating null.
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%04x%08x", words[0], words[1] >> 16,
                  words[1] & 0xffffu, words[2] >> 16, words[2] & 0xffffu, words[3]);
    return text;
}

void AddRunFields(nlohmann::json& record, const RunIdentity& run,
                  std::optional<std::size_t> targetIndex) {
    record["schema_version"] = kSchemaVersion;
    record["version"] = run.version;
    record["run_id"] = run.runId;
    // Tests for presence, not value, so the first target's index 0 is written too.
    if (targetIndex) record["target_index"] = *targetIndex;
}

const char* KindName(engine::FileKind kind) {
    return kind == engine::FileKind::Altera ? "altera" : "flash";
}

nlohmann::json ResolvedObject(const Target& target) {
    // An output file is settled before destination.kind is looked at; what is neither that nor a
    // network host counts as a device.
    if (target.kind == Target::Kind::OutputFile) return {{"type", "output"}, {"path", target.text}};
    if (target.destination.kind == engine::Destination::Kind::NetworkHost)
        return {{"type", "host"}, {"host", target.destination.text}, {"port", target.port}};
    return {{"type", "device"}, {"path", target.Resolved()}};
}

nlohmann::json TargetObject(const Target& target, engine::FileKind kind,
                            const TargetResult& result) {
    nlohmann::json record = OutcomeObject(target, result);
    record["type"] = "target";
    record["kind"] = KindName(kind);
    record["lines"] = result.lines;
    return record;
}

nlohmann::json SummaryObject(const RunSummary& summary) {
    std::size_t succeeded = 0;
    // The failed count below is the remainder, so three results with one failure give 2 and 1, and
    // an empty run gives 0 and 0.
    for (const TargetResult& result : summary.results) succeeded += result.Succeeded() ? 1 : 0;
    nlohmann::json object = {{"type", "summary"},
                             {"source", summary.source},
                             {"kind", KindName(summary.kind)},
                             {"size", OrNull(summary.size)},
                             {"sha256", OrNull(summary.sha256)},
                             {"stream_bytes", OrNull(summary.streamBytes)},
                             {"targets", summary.results.size()},
                             {"succeeded", succeeded},
                             {"failed", summary.results.size() - succeeded},
                             {"seconds", summary.seconds},
                             {"status", Code(summary.status)},
                             {"error", OrNull(summary.error)},
                             {"error_kind", OrNull(summary.errorKind)},
                             {"unpublished", OrNull(summary.unpublished)}};
    // The report is only pointed to and must still exist at this call; a null pointer means that
    // no check ran.
    object["check"] = summary.check ? CheckObject(*summary.check) : nlohmann::json(nullptr);
    object["input"] = InputObject(summary.input);
    return object;
}

nlohmann::json LogObject(const LogFacts& facts, const Target& target, const TargetResult& result) {
    // Unlike TargetObject's record, this one has no type or lines but carries the source's facts
    // itself.
    nlohmann::json record = OutcomeObject(target, result);
    record["time"] = facts.time;
    record["input"] = InputObject(facts.input);
    record["source"] = facts.sourcePath;
    record["sha256"] = OrNull(facts.sha256);
    record["size"] = OrNull(facts.size);
    record["kind"] = KindName(facts.kind);
    return record;
}

std::string JsonLine(const nlohmann::json& object) { return ReversibleJson(object) + "\n"; }

}  // namespace sender
