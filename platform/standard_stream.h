// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

namespace platform {

enum class StandardStream { Output, Error };

// Writes every byte to stream as it is, with no line end translated, whatever stream is (a
// terminal, a pipe or a file). Raises a FileError naming "standard output" or "standard
// error" when it cannot.
void WriteStandardStream(StandardStream stream, const char* bytes, size_t count);

// Writes human-readable text, whose lines end in LF inside the program, with the line ends
// the system's own text tools expect: LF on POSIX systems, CR LF on Windows. Raises as
// WriteStandardStream does.
void WriteStandardText(StandardStream stream, const std::string& text);

}  // namespace platform
