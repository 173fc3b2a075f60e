// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <srecord/quit.h>

#include <cstdarg>
#include <string>

#include "send/convert/s_record_conversion.h"

namespace conversion {

// srecord's library reports a fatal error by printing it and ending the process. Given to an
// input, this disposition keeps the message and raises it as a ConversionError instead, so
// that a bad input is one more refused file and never ends the program.
class LibraryErrors : public srecord::quit {
  public:
    LibraryErrors() = default;
    LibraryErrors(const LibraryErrors&) = delete;
    LibraryErrors& operator=(const LibraryErrors&) = delete;

    // The warnings said so far, one a line.
    const std::string& Warnings() const { return said_; }

  protected:
    void message_v(const char* format, va_list arguments) override;
    void exit(int status) override;

  private:
    std::string said_;
};

// Formats like vsnprintf into a string.
std::string FormattedText(const char* format, va_list arguments);

}  // namespace conversion
