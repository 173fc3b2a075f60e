#include "send/check/check_source.h"

#include <strings.h>

#include <cstring>
#include <memory>

#include "send/check/finding_list.h"
#include "send/check/line_scanner.h"
#include "send/check/s_record_checker.h"
#include "send/check/table_checker.h"
#include "send/check/text_sniffer.h"

namespace check {

namespace {

bool EndsWithTtf(const std::string& name) {
    return name.size() >= 4 && ::strcasecmp(name.c_str() + name.size() - 4, ".ttf") == 0;
}

std::string NotTextMessage(const TextSniffer& sniffer, engine::FileKind kind,
                           const std::string& name) {
    std::string message = std::string("not a text file: ") + sniffer.Reason();
    if (kind == engine::FileKind::Altera && EndsWithTtf(name))
        message += " (.ttf is also the extension of TrueType fonts)";
    return message;
}

bool StartsWithByteOrderMark(const char* bytes, std::size_t length) {
    return length >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0;
}

std::unique_ptr<LineChecker> CheckerFor(engine::FileKind kind, FindingList& findings,
                                        CheckReport& report) {
    if (kind == engine::FileKind::Altera)
        return std::make_unique<TableChecker>(findings, report.table);
    return std::make_unique<SRecordChecker>(findings, report.records);
}

// Feeds what is read to the observer and the sniffer, and the lines to the checker until
// the file is refused as a whole.
class CheckingSink : public LineSink {
  public:
    CheckingSink(const CheckOptions& options, FindingList& findings, LineChecker& checker,
                 const CheckReport& report)
        : options_(options), findings_(findings), checker_(checker), report_(report) {}

    void Bytes(const char* bytes, std::size_t count) override {
        if (options_.observer) options_.observer(bytes, count);
        if (sniffer_.Feed(bytes, count)) RefuseAsNotText();
    }

    void Line(const char* bytes, std::size_t length, std::uint64_t number) override {
        if (findings_.Closed()) return;
        // Editors that save UTF-8 with a byte-order mark put it before the first line, where
        // the device would get it as part of that line.
        if (number == 1 && StartsWithByteOrderMark(bytes, length)) {
            findings_.RefuseWhole(1, 1,
                                  "the file starts with a UTF-8 byte-order mark (bytes EF BB BF), "
                                  "which would reach the device; save the file without it");
            return;
        }
        checker_.Line(bytes, length, number);
    }

    bool WantsLines() const override { return !findings_.Closed(); }

    void Finish() {
        if (sniffer_.Finish()) RefuseAsNotText();
        checker_.Finish();
    }

  private:
    void RefuseAsNotText() {
        findings_.RefuseWhole(0, 0, NotTextMessage(sniffer_, report_.kind, report_.displayName));
    }

    const CheckOptions& options_;
    FindingList& findings_;
    LineChecker& checker_;
    const CheckReport& report_;
    TextSniffer sniffer_;
};

}  // namespace

CheckReport CheckSource(int fd, const std::string& displayName, engine::FileKind kind,
                        const CheckOptions& options) {
    CheckReport report;
    report.displayName = displayName;
    report.kind = kind;
    FindingList findings(options.errorLimit);
    const std::unique_ptr<LineChecker> checker = CheckerFor(kind, findings, report);
    CheckingSink sink(options, findings, *checker, report);
    const ScanTotals totals = ScanLines(fd, displayName, options.bufferSize, sink);
    sink.Finish();
    report.bytes = totals.bytes;
    report.lines = totals.lines;
    findings.MoveInto(report);
    return report;
}

}  // namespace check
