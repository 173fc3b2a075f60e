// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

#include <cstddef>

#include "platform/standard_stream.h"

namespace platform {

// The handle stream writes to; null or INVALID_HANDLE_VALUE when the process has none.
HANDLE StandardHandle(StandardStream stream);
const char* NameOf(StandardStream stream);

// Whether handle is a console, which takes text as UTF-16 rather than bytes.
bool IsConsole(HANDLE handle);

// Writes every byte to handle: as UTF-16 text to a console, unchanged to anything else.
// Raises a FileError naming name when it cannot.
void WriteAllTo(HANDLE handle, const char* bytes, size_t count, const char* name);

}  // namespace platform
