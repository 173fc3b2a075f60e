// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <srecord/memory.h>

#include <string>

namespace conversion {

// Puts every loadable segment of the ELF file at path into image at its physical address
// (the address a loader or flash programmer writes it to; bytes the file does not hold,
// such as zeroed data, are left out), and the file's entry point as the execution start
// address. Raises ConversionError when the file is not an ELF file libelf can read.
void LoadElfImage(const std::string& path, srecord::memory& image);

}  // namespace conversion
