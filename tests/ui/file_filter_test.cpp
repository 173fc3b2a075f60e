// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/file_filter.h"

#include <gtest/gtest.h>

namespace {

// Checks the two halves of file filtering: splitting a filter string at its bars into entries of
// text and patterns, and matching a file name against such patterns.
TEST(FileFilter, SplitsIntoEntriesOfTextAndPatterns) {
    const auto entries = platform::ParseFileFilter(
        "Flash Files (*.hex)|*.hex|Altera Files (*.ttf)|*.ttf|All Files (*.*)|*.*||");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].text, "Flash Files (*.hex)");
    EXPECT_EQ(entries[0].patterns, QStringList{"*.hex"});
    EXPECT_EQ(entries[1].text, "Altera Files (*.ttf)");
    EXPECT_EQ(entries[2].patterns, QStringList{"*.*"});

    // The double bar ends the list, so what follows it gives no entry, and a semicolon splits one
    // entry into two patterns.
    const auto several = platform::ParseFileFilter("Images|*.png;*.bmp||ignored|*.x");
    ASSERT_EQ(several.size(), 1u);
    EXPECT_EQ(several[0].patterns, QStringList({"*.png", "*.bmp"}));
}

TEST(FileFilter, MatchesInAnyLetterCaseAndStarDotStarMatchesEveryName) {
    struct Case {
        const char* name;
        const char* patterns;
        bool matches;
    };
    // A pattern has to cover the whole name, so "main.hex.bak" fails "*.hex". A closing ".*" also
    // accepts a name without a dot, so "notes" matches "n*.*".
    const std::vector<Case> cases = {
        {"main.hex", "*.hex", true},
        {"MAIN.HEX", "*.hex", true},
        {"logic.TtF", "*.ttf", true},
        {"main.hex.bak", "*.hex", false},
        {"hex", "*.hex", false},
        {"README", "*.hex", false},
        {"README", "*.*", true},
        {"a.b.c", "*.*", true},
        {".profile", "*.*", true},
        {"notes", "n*.*", true},
        {"other", "n*.*", false},
        {"logic.ttf", "*.hex;*.ttf", true},
        {"logic.ttf", "*.hex; *.ttf", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " against " + c.patterns);
        // Splitting "*.hex; *.ttf" leaves a space before the second pattern, which the matcher has
        // to ignore.
        EXPECT_EQ(platform::MatchesFilePatterns(c.name, QString(c.patterns).split(';')), c.matches);
    }
}

}  // namespace
