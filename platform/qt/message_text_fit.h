// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QFontMetrics;

namespace platform {

// Where a message's text is to fit, in pixels.
struct MessageRoom {
    int lineWidth = 0;  // the widest a word may be, since a word is never broken
    int wrapWidth = 0;  // the narrowest the text may be wrapped at
    int height = 0;     // the tallest the wrapped text may be
};

// text as it fits in room when drawn with metrics: unchanged when it fits; otherwise every word
// too wide for a line is shortened in its middle, and then, while the text is too tall,
// characters are taken from its middle, where a long name stands in every message of the
// program. An ellipsis marks each cut.
QString FitMessageText(const QString& text, const QFontMetrics& metrics, const MessageRoom& room);

}  // namespace platform
