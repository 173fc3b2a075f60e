#pragma once

#include <string>

namespace testing_support {

// How another program rewrites a source while it is sent: with a shorter image, a longer
// one, or one of the same size whose bytes differ.
struct RewriteCase {
    const char* name;
    int linesAfter;  // per 100 lines before
    char fill;
};

inline const RewriteCase kRewriteCases[] = {
    {"Shorter", 50, 'S'},
    {"Longer", 200, 'S'},
    {"SameSize", 100, 'T'},
};

// lines lines of 80 bytes each, CR LF included, filled with fill.
inline std::string ImageLines(int lines, char fill) {
    std::string text;
    text.reserve(static_cast<size_t>(lines) * 80);
    for (int i = 0; i < lines; ++i) text += "S3" + std::string(76, fill) + "\r\n";
    return text;
}

}  // namespace testing_support
