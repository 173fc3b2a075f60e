// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace lab {

// Anything the lab could not build or run, with what to do about it where that is known.
class LabError : public std::runtime_error {
  public:
    explicit LabError(const std::string& what) : std::runtime_error("device lab: " + what) {}
};

}  // namespace lab
