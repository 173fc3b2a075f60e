// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace platform {

// text, whose lines end in LF inside the program, with every line ended by CR LF, as the
// text tools of Windows expect; a line already ended by CR LF and a lone CR (which redraws a
// line on a console) stay as they are.
std::string WithCrLfLineEnds(std::string_view text);

}  // namespace platform
