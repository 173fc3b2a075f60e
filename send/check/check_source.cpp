// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/check/check_source.h"

#include <algorithm>

#include "platform/usable_processors.h"
#include "send/check/finding_list.h"
#include "send/check/line_scanner.h"
#include "send/check/parallel_record_check.h"
#include "send/check/repeated_address_check.h"
#include "send/check/s_record_checker.h"
#include "send/check/source_bytes.h"
#include "send/check/source_line.h"
#include "send/check/table_checker.h"

namespace check {

namespace {

// Feeds what is read to the source's bytes, and the lines to the checker until the file is
// refused as a whole.
class CheckingSink : public LineSink {
  public:
    CheckingSink(SourceBytes& bytes, FindingList& findings, LineChecker& checker)
        : bytes_(bytes), findings_(findings), checker_(checker) {}

    void Bytes(const char* bytes, std::size_t count) override {
        if (bytes_.Take(bytes, count)) bytes_.RefuseAsNotText();
    }

    void Line(const char* bytes, std::size_t length, std::uint64_t number) override {
        CheckSourceLine(findings_, checker_, bytes, length, number, number == 1);
    }

    // A closed list takes no more findings, so ScanLines may then drop parts of a long line
    // instead of doubling its buffer. The scan itself still runs to the end of the file, which
    // keeps the byte and line totals complete.
    bool WantsLines() const override { return !findings_.Closed(); }

  private:
    SourceBytes& bytes_;
    FindingList& findings_;
    LineChecker& checker_;
};

// What can only be said at the end of the file.
void Finish(SourceBytes& bytes, FindingList& findings, LineChecker& checker,
            const ScanTotals& totals) {
    if (bytes.Finish()) bytes.RefuseAsNotText();
    if (totals.bytes == 0) findings.Error(0, 0, [] { return std::string("the file is empty"); });
    checker.Finish();
}

}  // namespace

unsigned CheckThreads(const platform::SharedSource& source, engine::FileKind kind,
                      const CheckOptions& options) {
    if (kind != engine::FileKind::Flash || !source.IsRegularFile() ||
        source.Size() < kParallelFromBytes)
        return 1;
    // A request above the cap is cut down to it: 64 becomes 16.
    if (options.threads > 0) return std::min(options.threads, kMostThreads);
    // The lower bound matters as well as the upper one: a processor count of 0 still gives one
    // thread, and 40 gives 16.
    return std::clamp(platform::UsableProcessors(), 1u, kMostThreads);
}

// One FindingList gathers what the byte check, the line checker and the second look have to say,
// while the checker is handed its own summary inside the report. The report's error and warning
// counts stay 0 until MoveInto, so decisions on the way must ask the list, not the report.
CheckReport CheckSource(platform::SharedSource& source, const std::string& displayName,
                        engine::FileKind kind, const CheckOptions& options) {
    CheckReport report;
    report.displayName = displayName;
    report.kind = kind;
    FindingList findings(options.errorLimit, options.strict);
    SourceBytes bytes(options, findings, kind, displayName);
    const auto scan = [&](LineChecker& checker) {
        CheckingSink sink(bytes, findings, checker);
        return ScanLines(source, options.bufferSize, sink);
    };
    ScanTotals totals;
    if (kind == engine::FileKind::Altera) {
        TableChecker checker(findings, report.table);
        totals = scan(checker);
        Finish(bytes, findings, checker, totals);
    } else {
        SRecordChecker checker(findings, report.records);
        const unsigned threads = CheckThreads(source, kind, options);
        totals =
            threads > 1
                ? CheckRecordsInParallel(
                      source, {options.bufferSize, options.errorLimit, options.strict, threads},
                      bytes, findings, checker)
                : scan(checker);
        // Must come before the test below, since it can still add errors: an empty file gets its
        // error here and is then not read again.
        Finish(bytes, findings, checker, totals);
        // The second look reads the file again, so it is taken only when no error stands and the
        // checker did not find the addresses ascending. In a strict check a warning is already an
        // error here and rules it out too.
        if (!findings.HasErrors() && !checker.Ascending())
            CheckRepeatedAddresses(source, options.bufferSize, report.records.addressBytes,
                                   findings, options.beforeReread);
    }
    report.bytes = totals.bytes;
    report.lines = totals.lines;
    report.lineFeeds = totals.lineFeeds;
    report.crLineFeeds = totals.crLineFeeds;
    // Sorts the findings by line and moves them out of the list, so it has to follow the last step
    // that can add one.
    findings.MoveInto(report);
    return report;
}

}  // namespace check
