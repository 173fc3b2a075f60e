// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "support/expected_stream.h"

namespace testing_support {

// The stream a device must get for a whole source file: its lines split at LF, a CR before
// the LF dropped, a last line without a line end still a line, each closed by CR LF, framed
// with the fixed parts written out in support/expected_stream.h.
inline std::string StreamFor(const std::string& source, bool flash) {
    std::string body;
    std::size_t start = 0;
    while (start < source.size()) {
        std::size_t end = source.find('\n', start);
        const bool closed = end != std::string::npos;
        if (!closed) end = source.size();
        std::string line = source.substr(start, end - start);
        if (closed && !line.empty() && line.back() == '\r') line.pop_back();
        body += line + "\r\n";
        start = end + 1;
    }
    return flash ? FlashStream(body) : AlteraStream(body);
}

}  // namespace testing_support
