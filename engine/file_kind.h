// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace engine {

enum class FileKind { Flash, Altera };

// The kind of a source file from its name: Altera when the text after the last "." is
// TTF in any letter case, Flash otherwise. No value when the name has no ".".
std::optional<FileKind> KindOf(const std::string& fileName);

}  // namespace engine
