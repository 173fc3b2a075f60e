// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "send/command_line.h"
#include "send/convert/s_record_conversion.h"

namespace sender {

// What the input was before it became the S-records that were checked and sent.
struct ConvertedInput {
    std::string format;
    std::string sha256;
};

// The S-records sent in place of a firmware image in another format, for as long as the
// run needs them.
class SourceConversion {
  public:
    SourceConversion(const Options& options, const std::string& format);
    SourceConversion(const SourceConversion&) = delete;
    SourceConversion& operator=(const SourceConversion&) = delete;

    // The converted file, to check and send in place of the input.
    const std::string& Path() const { return records_.Path(); }
    const ConvertedInput& Input() const { return input_; }
    const conversion::ConversionResult& Result() const { return records_.Result(); }

  private:
    conversion::TemporarySRecords records_;
    ConvertedInput input_;
};

// The format the source must be converted from, or empty when it is sent as it is: the one
// options name, or one its content shows (Intel HEX, ELF) for a Flash file. Raises
// ConversionError when conversion options are given for a file that needs none.
std::string FormatToConvert(const Options& options);

// The SHA-256 of the file at path, for the record of what was converted. Raises
// ConversionError when it cannot be read.
std::string FileDigest(const std::string& path);

// One line that says what the conversion made.
std::string ConversionLine(const std::string& source, const conversion::ConversionResult& result,
                           const std::string& written);

}  // namespace sender
