#include "send/json_report.h"

#include "send/check/check_report.h"

namespace sender {

namespace {

nlohmann::json OrNull(const std::string& text) {
    return text.empty() ? nlohmann::json(nullptr) : nlohmann::json(text);
}

template <typename T>
nlohmann::json OrNull(const std::optional<T>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

const char* SeverityName(check::Severity severity) {
    return severity == check::Severity::Error ? "error" : "warning";
}

nlohmann::json CheckObject(const check::CheckReport& report) {
    nlohmann::json findings = nlohmann::json::array();
    for (const check::Finding& finding : report.findings)
        findings.push_back({{"severity", SeverityName(finding.severity)},
                            {"line", finding.line},
                            {"column", finding.column},
                            {"message", finding.message},
                            {"occurrences", finding.occurrences}});
    return {{"refused", report.Refused()},
            {"errors", report.errorCount},
            {"warnings", report.warningCount},
            {"lines", report.lines},
            {"findings", findings}};
}

// A network target's bytes are what the device acknowledged; what was sent is beside them.
nlohmann::json WithDelivery(nlohmann::json object, const TargetResult& result) {
    if (!result.bytesSent) return object;
    object["bytes_acknowledged"] = result.bytes;
    object["bytes_sent"] = *result.bytesSent;
    return object;
}

nlohmann::json InputObject(const std::optional<InputFacts>& input) {
    if (!input) return nullptr;
    return {{"format", input->format}, {"sha256", input->sha256}};
}

}  // namespace

const char* KindName(engine::FileKind kind) {
    return kind == engine::FileKind::Altera ? "altera" : "flash";
}

nlohmann::json ResolvedObject(const Target& target) {
    if (target.kind == Target::Kind::OutputFile) return {{"type", "output"}, {"path", target.text}};
    if (target.destination.kind == engine::Destination::Kind::NetworkHost)
        return {{"type", "host"}, {"host", target.destination.text}, {"port", target.port}};
    return {{"type", "device"}, {"path", target.Resolved()}};
}

nlohmann::json TargetObject(const Target& target, engine::FileKind kind,
                            const TargetResult& result) {
    return WithDelivery({{"type", "target"},
                         {"target", target.text},
                         {"resolved", ResolvedObject(target)},
                         {"kind", KindName(kind)},
                         {"bytes", result.bytes},
                         {"lines", result.lines},
                         {"seconds", result.seconds},
                         {"result", result.Succeeded() ? "ok" : "error"},
                         {"error", OrNull(result.error)},
                         {"status", Code(result.status)}},
                        result);
}

nlohmann::json SummaryObject(const RunSummary& summary) {
    std::size_t succeeded = 0;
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
                             {"error", OrNull(summary.error)}};
    object["check"] = summary.check ? CheckObject(*summary.check) : nlohmann::json(nullptr);
    object["input"] = InputObject(summary.input);
    return object;
}

nlohmann::json LogObject(const LogFacts& facts, const Target& target, const TargetResult& result) {
    return WithDelivery({{"time", facts.time},
                         {"input", InputObject(facts.input)},
                         {"source", facts.sourcePath},
                         {"sha256", OrNull(facts.sha256)},
                         {"size", OrNull(facts.size)},
                         {"kind", KindName(facts.kind)},
                         {"target", target.text},
                         {"resolved", ResolvedObject(target)},
                         {"bytes", result.bytes},
                         {"seconds", result.seconds},
                         {"result", result.Succeeded() ? "ok" : "error"},
                         {"error", OrNull(result.error)},
                         {"status", Code(result.status)}},
                        result);
}

std::string JsonLine(const nlohmann::json& object) {
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace sender
