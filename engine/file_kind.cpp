// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/file_kind.h"

#include <strings.h>

namespace engine {

// Tells the kind from the text after the last dot: "a.b.ttf" is Altera, "a.hex" and "a." are
// Flash, "a" has none.
std::optional<FileKind> KindOf(const std::string& fileName) {
    const auto dot = fileName.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    const std::string extension = fileName.substr(dot + 1);
    // strncasecmp compares three characters at most, so without the size check "ttfx" would pass
    // as well.
    const bool altera = extension.size() == 3 && ::strncasecmp(extension.c_str(), "TTF", 3) == 0;
    return altera ? FileKind::Altera : FileKind::Flash;
}

}  // namespace engine
