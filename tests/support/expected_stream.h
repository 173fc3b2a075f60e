// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// The fixed parts of the stream as a device must receive them, written out here on their
// own and not taken from the engine, so that a wrong constant there is still caught.
inline const std::string kFlashHeader("FLASH\r\n\0", 8);
inline const std::string kAlteraHeader("ALTERA\r\n\0", 9);
inline const std::string kS0Record = "S00600004844521B\r\n";
inline const std::string kTerminator(".\r\n\0", 4);

// Source lines, each closed by CR LF, as the device receives them.
inline std::string WithCrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The whole stream for a source whose lines, closed by CR LF, are body.
inline std::string FlashStream(const std::string& body) {
    return kFlashHeader + kS0Record + body + kTerminator;
}
inline std::string AlteraStream(const std::string& body) {
    return kAlteraHeader + body + kTerminator;
}

}  // namespace testing_support
