// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/ui/file_filter_text.h"

#include <vector>

#include "platform/win32/ui/wide_text.h"

namespace platform::win32_ui {

namespace {

// Splits at each bar and keeps empty fields: "A|*.a||" gives "A", "*.a", "" and "".
std::vector<std::string> Fields(const std::string& filter) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t bar = filter.find('|'); bar != std::string::npos; bar = filter.find('|', start)) {
        fields.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    fields.push_back(filter.substr(start));
    return fields;
}

}  // namespace

std::wstring SystemFileFilter(const std::string& filter) {
    const std::vector<std::string> fields = Fields(filter);
    std::wstring list;
    // Steps by pairs; a last text without a partner is ignored.
    for (size_t i = 0; i + 1 < fields.size(); i += 2) {
        const std::string& text = fields[i];
        const std::string& patterns = fields[i + 1];
        if (text.empty()) break;
        if (patterns.empty()) continue;
        // The NULs are added as single characters, because a literal holding them would be read
        // only up to the first.
        list += Widen(text) + L'\0' + Widen(patterns) + L'\0';
    }
    // With no entries the result is one NUL, of size 1.
    return list + L'\0';
}

}  // namespace platform::win32_ui
