#pragma once

#include <string>

#include "platform/posix/file_error.h"

namespace platform {

// Serial line settings were asked of a target that is no serial line: a file, a pipe or
// another kind of device. Nothing has been written to it.
class NotASerialLine : public FileError {
  public:
    explicit NotASerialLine(std::string path)
        : FileError(FileErrorCause::Generic, path, 0,
                    "\"" + path +
                        "\" is not a serial line: line speed, data bits, parity, stop bits "
                        "and flow control can only be set on a serial line.") {}
};

}  // namespace platform
