// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/engine_text.h"

#include <QString>

namespace platform {

std::string ToEngineText(const std::string& text) {
    // QString holds UTF-16, so the text passes from UTF-8 through UTF-16 to the local 8-bit
    // encoding; characters that encoding lacks are lost.
    return QString::fromStdString(text).toLocal8Bit().toStdString();
}

std::string FromEngineText(const std::string& text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

}  // namespace platform
