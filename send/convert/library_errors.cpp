// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/convert/library_errors.h"

#include <cstdio>
#include <vector>

namespace conversion {

std::string FormattedText(const char* format, va_list arguments) {
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length <= 0) return {};
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, arguments);
    return std::string(text.data(), static_cast<std::size_t>(length));
}

void LibraryErrors::message_v(const char* format, va_list arguments) {
    said_ += FormattedText(format, arguments) + "\n";
}

void LibraryErrors::exit(int) {
    // The last line said is the fatal one; the rest were warnings on the way.
    std::string text = said_;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    throw ConversionError(text);
}

}  // namespace conversion
