// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/file_filter.h"

#include <QRegularExpression>

namespace platform {

namespace {

bool MatchesPattern(const QString& fileName, const QString& pattern) {
    if (QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive).match(fileName).hasMatch())
        return true;
    // "README" fails "*.*" for want of a dot; without its last two characters the pattern is "*",
    // which matches.
    if (!pattern.endsWith(QLatin1String(".*")) || fileName.contains('.')) return false;
    const QString withoutExtension = pattern.chopped(2);
    return QRegularExpression::fromWildcard(withoutExtension, Qt::CaseInsensitive)
        .match(fileName)
        .hasMatch();
}

}  // namespace

std::vector<FileFilterEntry> ParseFileFilter(const QString& filter) {
    const QStringList parts = filter.split('|');
    std::vector<FileFilterEntry> entries;
    // "A|*.a|B|*.b||" splits into A, *.a, B, *.b and two empty parts; the empty text at index 4
    // ends the loop. The bound also drops a last text that has no patterns after it.
    for (qsizetype index = 0; index + 1 < parts.size(); index += 2) {
        if (parts[index].isEmpty()) break;
        entries.push_back({parts[index], parts[index + 1].split(';', Qt::SkipEmptyParts)});
    }
    return entries;
}

bool MatchesFilePatterns(const QString& fileName, const QStringList& patterns) {
    // Trimming lets "*.a; *.b" work despite the space. An empty list matches nothing.
    for (const QString& pattern : patterns)
        if (MatchesPattern(fileName, pattern.trimmed())) return true;
    return false;
}

}  // namespace platform
