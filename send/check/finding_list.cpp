// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/check/finding_list.h"

#include <algorithm>

namespace check {

void FindingList::Warning(WarningKind kind, std::uint64_t line, std::size_t column,
                          const char* message) {
    if (closed_) return;
    if (strict_) {
        Error(line, column, [message] { return std::string(message); });
        return;
    }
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

void FindingList::Append(const FindingList& later, std::uint64_t lineOffset) {
    if (closed_) return;
    // Line 0 is the file as a whole wherever it is said.
    const auto at = [&](const Finding& finding) {
        return finding.line == 0 ? 0 : finding.line + lineOffset;
    };
    if (later.closed_) {
        const Finding& refusal = later.findings_.front();
        RefuseWhole(at(refusal), refusal.column, refusal.message);
        return;
    }
    std::vector<WarningKind> kindAt(later.findings_.size(), WarningKind::kCount);
    for (std::size_t kind = 0; kind < later.warningAt_.size(); ++kind)
        if (later.warningAt_[kind] != kNotSeen)
            kindAt[later.warningAt_[kind]] = static_cast<WarningKind>(kind);
    for (std::size_t i = 0; i < later.findings_.size(); ++i) {
        const Finding& finding = later.findings_[i];
        if (finding.severity == Severity::Error) {
            // later kept its first errors up to the same limit: those it only counted come
            // after as many as this list keeps.
            if (shownErrors_ >= errorLimit_) continue;
            ++shownErrors_;
            findings_.push_back(finding);
            findings_.back().line = at(finding);
            continue;
        }
        std::size_t& seen = warningAt_[static_cast<std::size_t>(kindAt[i])];
        if (seen != kNotSeen) {
            findings_[seen].occurrences += finding.occurrences;
            continue;
        }
        seen = findings_.size();
        findings_.push_back(finding);
        findings_.back().line = at(finding);
    }
    errorCount_ += later.errorCount_;
    warningCount_ += later.warningCount_;
}

void FindingList::MoveInto(CheckReport& report) {
    // A second look at the file adds its findings after those of the first: file order puts
    // them in place.
    std::stable_sort(findings_.begin(), findings_.end(), [](const Finding& a, const Finding& b) {
        return a.line - 1 < b.line - 1;  // line 0 wraps to the end
    });
    warningAt_.fill(kNotSeen);
    report.findings = std::move(findings_);
    report.errorCount = errorCount_;
    report.warningCount = warningCount_;
}

}  // namespace check
