// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the portable tests of the command line take from their POSIX support, under the same
// names, for their Windows build: a temporary folder and a whole file's bytes.
#include <string>

#include "support/temp_folder.h"

namespace testing_support {

class TempDir : public TempFolder {
  public:
    TempDir() {}
};

inline std::string ReadAll(const std::string& path) { return ReadFileBytes(path); }

}  // namespace testing_support
