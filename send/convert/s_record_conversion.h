// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace conversion {

// How a firmware image that is not S-record text becomes S-records, with srec_cat's
// defaults where it has them.
struct ConversionOptions {
    // srec_cat's name of the input format ("intel", "binary", "tektronix", ...) or "elf";
    // none: told by the file's content.
    std::optional<std::string> format;
    // Where a raw binary image starts; binary input needs it.
    std::optional<std::uint32_t> address;
    // Data bytes in a record at the most.
    int recordSize = 32;
    // Address bytes of every data record (2, 3 or 4); none: the fewest that hold the image.
    std::optional<int> addressWidth;
    // The S0 record's text; none: the input file's name.
    std::optional<std::string> header;
    // The execution start address; none: the input's own, where it has one.
    std::optional<std::uint32_t> start;
    // Fills the gaps between the image's lowest and highest address; none: gaps stay gaps.
    std::optional<std::uint8_t> fill;
};

// An input that cannot be converted, in words for the user.
class ConversionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What a conversion read and wrote.
struct ConversionResult {
    std::string format;
    std::uint64_t dataBytes = 0;
    // What the input's reader warned of (a byte given twice with the same value, ...).
    std::vector<std::string> warnings;
};

// False in a build that has no converter; every conversion then fails saying so.
bool ConversionAvailable();

// The input formats --input-format takes, as srec_cat names them.
const std::vector<std::string>& FormatNames();
// The canonical name of a format as a user may write it (any letter case, '-' for '_'),
// or none.
std::optional<std::string> CanonicalFormatName(const std::string& written);

// The format that the first bytes of the file at path show, when it is one that must be
// converted: "intel" for Intel HEX records, "elf" for an ELF file; none for anything else,
// S-record text included. Unreadable files give none: opening them for the send says why.
std::optional<std::string> FormatByContent(const std::string& path);

// Reads path in options' format (or its content's) and writes its image as Motorola
// S-records to outputPath, created or emptied ("-": standard output). Raises
// ConversionError with srecord's or our own words when the input cannot be read, holds
// contradicting bytes at one address, or does not fit the options.
ConversionResult ConvertToSRecords(const std::string& path, const ConversionOptions& options,
                                   const std::string& outputPath);

// The S-records converted from an input, in a temporary file of their own that is removed
// again when this ends. Raises ConversionError as ConvertToSRecords does, or when no
// temporary file can be made.
class TemporarySRecords {
  public:
    TemporarySRecords(const std::string& path, const ConversionOptions& options);
    ~TemporarySRecords();
    TemporarySRecords(const TemporarySRecords&) = delete;
    TemporarySRecords& operator=(const TemporarySRecords&) = delete;

    const std::string& Path() const { return path_; }
    const ConversionResult& Result() const { return result_; }

  private:
    std::string path_;
    ConversionResult result_;
};

}  // namespace conversion
