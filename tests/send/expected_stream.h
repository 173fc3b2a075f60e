#pragma once

#include <string>

namespace testing_support {

// The download stream a device must get for source, framed here on its own, apart from the
// engine, so that a wrong constant there still shows: the header with its zero byte, for
// Flash the fixed S0 record, every line (split at LF, a CR before the LF dropped) closed by
// CR LF, and the terminator with its zero byte.
inline std::string ExpectedStream(const std::string& source, bool flash) {
    std::string stream = flash ? std::string("FLASH\r\n\0", 8) : std::string("ALTERA\r\n\0", 9);
    if (flash) stream += "S00600004844521B\r\n";
    std::size_t start = 0;
    while (start < source.size()) {
        std::size_t end = source.find('\n', start);
        const bool closed = end != std::string::npos;
        if (!closed) end = source.size();
        std::string line = source.substr(start, end - start);
        if (closed && !line.empty() && line.back() == '\r') line.pop_back();
        stream += line + "\r\n";
        start = end + 1;
    }
    return stream + std::string(".\r\n\0", 4);
}

}  // namespace testing_support
