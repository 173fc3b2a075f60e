#pragma once

#include <cstddef>

namespace platform {

enum class StandardStream { Output, Error };

// Writes every byte to stream as it is, with no line end translated, whatever stream is (a
// terminal, a pipe or a file). Raises a FileError naming "standard output" or "standard
// error" when it cannot.
void WriteStandardStream(StandardStream stream, const char* bytes, size_t count);

}  // namespace platform
