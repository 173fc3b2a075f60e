// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace platform {

// One entry of a file-open dialog's filter: the text it is shown by and the patterns of
// the files it lists.
struct FileFilterEntry {
    QString text;
    QStringList patterns;
};

// Splits a filter written as "text|patterns|text|patterns||" into its entries; the patterns
// of one entry are separated by ';'. Reading stops at the first empty text.
std::vector<FileFilterEntry> ParseFileFilter(const QString& filter);

// Whether fileName matches one of patterns, in any letter case. A pattern that ends in
// ".*" also matches names without an extension, so "*.*" lists every file.
bool MatchesFilePatterns(const QString& fileName, const QStringList& patterns);

}  // namespace platform
