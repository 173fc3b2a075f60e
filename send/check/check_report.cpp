// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/check/check_report.h"

#include <algorithm>

namespace check {

// Counts the errors among the kept findings, passing over warnings, and subtracts them from
// errorCount: 25 errors with 20 kept give 5.
std::uint64_t CheckReport::ErrorsNotShown() const {
    const auto shown = std::count_if(findings.begin(), findings.end(), [](const Finding& finding) {
        return finding.severity == Severity::Error;
    });
    return errorCount - static_cast<std::uint64_t>(shown);
}

}  // namespace check
