// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/check/report_text.h"

#include "send/check/byte_text.h"

namespace check {

namespace {

// Turns a finished check report into lines of plain text: single findings, a summary of the
// contents and the verdict. The small helpers each build one summary line from the report's
// totals, and the public functions choose and order them. Nothing here changes the report or
// checks the file again.
std::string Counted(std::uint64_t count, const char* what) {
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

std::string SizeLine(const CheckReport& report, const char* what) {
    return report.displayName + ": " + what + ", " + Counted(report.lines, "line") + ", " +
           Counted(report.bytes, "byte");
}

std::string RecordsLine(const SRecordSummary& records) {
    std::string counts;
    // The index is the digit after the S; types that do not occur are left out.
    for (unsigned type = 0; type < records.recordsByType.size(); ++type) {
        if (records.recordsByType[type] == 0) continue;
        if (!counts.empty()) counts += ", ";
        counts += "S" + std::to_string(type) + " " + std::to_string(records.recordsByType[type]);
    }
    return "records: " + (counts.empty() ? std::string("none") : counts);
}

std::string DataLine(const SRecordSummary& records) {
    // The lowest and highest address are set only once a record has brought data, so this return
    // must come before they are dereferenced.
    if (records.dataBytes == 0) return "data: none";
    // Uses the width of the widest data record type seen: S1 alone gives 4 digits, S1 mixed with
    // S3 gives 8. The highest address is that of the last byte, not one past it.
    const int digits = 2 * static_cast<int>(records.addressBytes);
    return "data: " + Counted(records.dataBytes, "byte") + " from " +
           HexText(*records.lowestAddress, digits) + " to " +
           HexText(*records.highestAddress, digits);
}

std::string StartLine(const SRecordSummary& records) {
    if (!records.startAddress) return "start address: none (no termination record)";
    // The width comes from the termination record, so it can differ from that of the data line: S9
    // after S3 data shows 4 digits.
    return "start address: " +
           HexText(*records.startAddress, 2 * static_cast<int>(records.startAddressBytes));
}

std::string HeaderLine(const SRecordSummary& records) {
    // A header record with no text still counts as present and is shown as a pair of quotes with
    // nothing between.
    if (!records.header) return "header: none";
    return "header: \"" + *records.header + "\"";
}

}  // namespace

std::string FindingText(const std::string& displayName, const Finding& finding) {
    std::string text = displayName;
    if (finding.line > 0)
        text += ":" + std::to_string(finding.line) + ":" + std::to_string(finding.column);
    text += finding.severity == Severity::Error ? ": error: " : ": warning: ";
    text += finding.message;
    if (finding.occurrences > 1)
        text += " (" + std::to_string(finding.occurrences) + " lines in all)";
    return text;
}

std::vector<std::string> FindingLines(const CheckReport& report) {
    std::vector<std::string> lines;
    for (const Finding& finding : report.findings)
        lines.push_back(FindingText(report.displayName, finding));
    if (const std::uint64_t more = report.ErrorsNotShown(); more > 0)
        lines.push_back("... and " + std::to_string(more) + " more error" + (more == 1 ? "" : "s"));
    return lines;
}

std::vector<std::string> SummaryLines(const CheckReport& report) {
    if (report.kind == engine::FileKind::Altera)
        return {SizeLine(report, "Altera table"), "values: " + std::to_string(report.table.values)};
    const SRecordSummary& records = report.records;
    return {SizeLine(report, "S-record file"), RecordsLine(records), DataLine(records),
            StartLine(records), HeaderLine(records)};
}

std::string VerdictLine(const CheckReport& report) {
    std::string text = report.displayName + ": ";
    // Warnings alone appear in brackets after a positive verdict.
    if (report.Refused()) {
        text += "refused: " + Counted(report.errorCount, "error");
        if (report.warningCount > 0) text += ", " + Counted(report.warningCount, "warning");
        return text;
    }
    text += "can be sent";
    if (report.warningCount > 0) text += " (" + Counted(report.warningCount, "warning") + ")";
    return text;
}

}  // namespace check
