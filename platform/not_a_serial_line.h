// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/file_error.h"

namespace platform {

// Serial line settings, or a device's answers, were asked of a target that is no serial
// line: a file, a pipe or another kind of device. Nothing has been written to it.
class NotASerialLine : public FileError {
  public:
    explicit NotASerialLine(std::string path)
        : FileError(FileErrorCause::Generic, path, 0,
                    "\"" + path +
                        "\" is not a serial line: line speed, data bits, parity, stop bits, "
                        "flow control and the DTR and RTS lines can only be set, and a device's "
                        "answers only be "
                        "read, on a serial line or a network device.") {}
};

}  // namespace platform
