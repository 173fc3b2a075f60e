// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/file_kind.h"
#include "platform/shared_source.h"
#include "send/check/check_source.h"

namespace testing_support {

// A byte as two upper-case hex digits.
inline std::string HexByteText(unsigned byte) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", byte & 0xFF);
    return text;
}

// A well-formed S-record written out independently of the check: type, the byte count,
// addressAndData as given (hex digits) and the checksum over them.
inline std::string Record(int type, const std::string& addressAndData) {
    const unsigned count = static_cast<unsigned>(addressAndData.size() / 2 + 1);
    unsigned sum = count;
    for (std::size_t i = 0; i + 1 < addressAndData.size(); i += 2)
        sum += static_cast<unsigned>(std::stoul(addressAndData.substr(i, 2), nullptr, 16));
    return "S" + std::to_string(type) + HexByteText(count) + addressAndData + HexByteText(~sum);
}

inline check::CheckReport CheckFile(const std::string& path, const std::string& displayName,
                                    engine::FileKind kind,
                                    const check::CheckOptions& options = {}) {
    const std::unique_ptr<platform::SharedSource> source = platform::OpenSharedSource(path);
    return check::CheckSource(*source, displayName, kind, options);
}

}  // namespace testing_support
