#include "send/check/finding_list.h"

namespace check {

void FindingList::Warning(WarningKind kind, std::uint64_t line, std::size_t column,
                          const char* message) {
    if (closed_) return;
    ++warningCount_;
    std::size_t& at = warningAt_[static_cast<std::size_t>(kind)];
    if (at != kNotSeen) {
        ++findings_[at].occurrences;
        return;
    }
    at = findings_.size();
    findings_.push_back({Severity::Warning, line, column, message, 1});
}

void FindingList::RefuseWhole(std::uint64_t line, std::size_t column, std::string message) {
    findings_.assign(1, {Severity::Error, line, column, std::move(message), 1});
    errorCount_ = 1;
    shownErrors_ = 1;
    warningCount_ = 0;
    warningAt_.fill(kNotSeen);
    closed_ = true;
}

void FindingList::MoveInto(CheckReport& report) {
    report.findings = std::move(findings_);
    report.errorCount = errorCount_;
    report.warningCount = warningCount_;
}

}  // namespace check
