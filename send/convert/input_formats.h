// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <srecord/input.h>

#include <string>

namespace conversion {

// A reader of srecord's library for the format of that name (one of FormatNames() other
// than "elf"), over the file at path.
srecord::input::pointer OpenReader(const std::string& format, const std::string& path);

}  // namespace conversion
