// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/convert/s_record_conversion.h"

namespace conversion {

namespace {

// Takes the converter's place in a build without it: the queries answer "none", and an attempt to
// convert raises ConversionError with this text. It defines the same functions as the real
// converter, so a program can link just one of the two.
constexpr char kNotInThisBuild[] =
    "This build of brindlecast-send does not convert firmware formats; convert the file to "
    "Motorola S-records first (srec_cat FILE -intel -o OUT.hex -motorola) or use the Linux "
    "build.";

}  // namespace

bool ConversionAvailable() { return false; }

const std::vector<std::string>& FormatNames() {
    static const std::vector<std::string> none;
    return none;
}

std::optional<std::string> CanonicalFormatName(const std::string&) { return std::nullopt; }

std::optional<std::string> FormatByContent(const std::string&) { return std::nullopt; }

ConversionResult ConvertToSRecords(const std::string&, const ConversionOptions&,
                                   const std::string&) {
    throw ConversionError(kNotInThisBuild);
}

// The throw leaves no object behind, so the destructor does not run for it.
TemporarySRecords::TemporarySRecords(const std::string&, const ConversionOptions&) {
    throw ConversionError(kNotInThisBuild);
}

TemporarySRecords::~TemporarySRecords() = default;

}  // namespace conversion
