// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/message_text_fit.h"

#include <QFontMetrics>
#include <QStringList>

namespace platform {

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

QString ShortenLongWords(const QString& text, const QFontMetrics& metrics, int width) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        QStringList words = line.split(QLatin1Char(' '));
        for (QString& word : words)
            if (metrics.horizontalAdvance(word) > width)
                word = metrics.elidedText(word, Qt::ElideMiddle, width);
        line = words.join(QLatin1Char(' '));
    }
    return lines.join(QLatin1Char('\n'));
}

int WrappedHeight(const QString& text, const QFontMetrics& metrics, int width) {
    const QRect unbounded(0, 0, width, 1 << 24);
    return metrics.boundingRect(unbounded, Qt::TextWordWrap, text).height();
}

// text with only keep of its characters left, half from its start and half from its end.
QString WithoutMiddle(const QString& text, qsizetype keep) {
    QString start = text.left((keep + 1) / 2);
    QString end = text.right(keep / 2);
    // Never half a character.
    if (!start.isEmpty() && start.back().isHighSurrogate()) start.chop(1);
    if (!end.isEmpty() && end.front().isLowSurrogate()) end.remove(0, 1);
    return start + kEllipsis + end;
}

}  // namespace

QString FitMessageText(const QString& text, const QFontMetrics& metrics, const MessageRoom& room) {
    const auto shortened = [&](const QString& candidate) {
        return ShortenLongWords(candidate, metrics, room.lineWidth);
    };
    const auto fits = [&](const QString& candidate) {
        return WrappedHeight(candidate, metrics, room.wrapWidth) <= room.height;
    };
    const QString whole = shortened(text);
    if (fits(whole)) return whole;

    // The most characters that fit, found by halving; the least is none but the ellipsis.
    qsizetype fitting = 0;
    qsizetype tooMany = whole.size();
    while (tooMany - fitting > 1) {
        const qsizetype keep = fitting + (tooMany - fitting) / 2;
        (fits(shortened(WithoutMiddle(whole, keep))) ? fitting : tooMany) = keep;
    }
    return shortened(WithoutMiddle(whole, fitting));
}

}  // namespace platform
