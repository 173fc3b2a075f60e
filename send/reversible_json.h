// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace sender {

// object as compact JSON text in which every string keeps every byte it held: a byte that is
// not part of valid UTF-8 (a file name in another encoding) is written as the escape
// \udcXX, XX its value in hex, as Python's "surrogateescape" reads and writes such bytes,
// so that the name can be found again from the text.
std::string ReversibleJson(const nlohmann::json& object);

}  // namespace sender
