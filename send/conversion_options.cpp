// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/conversion_options.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <limits>

#include "send/command_line.h"
#include "send/convert/s_record_conversion.h"

namespace sender {

namespace {

// Registers the firmware conversion options with CLI11 and later turns their raw text into checked
// settings. DescribeConversionOptions must run before the parse, as it ties the options to fields
// of raw. TakeConversionOptions belongs after it, once output, checkOnly and kind in options are
// settled, because it tests them. CLI11 checks the record size and address width itself, while
// addresses and the fill byte stay text until Number reads them. Refusals are thrown as the
// ValidationError built here.
CLI::ValidationError Usage(const std::string& text) { return CLI::ValidationError(text); }

// A number as srec_cat takes it: decimal, or hexadecimal after 0x.
std::uint64_t Number(const std::string& text, std::uint64_t largest, const char* option) {
    // Needs more than two characters, so a bare "0x" is taken as decimal and refused at its x. A
    // leading zero does not mean octal: "010" is 10.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    std::uint64_t value = 0;
    // Empty text is refused here. Twenty digits are the longest a 64-bit decimal can need, and
    // leading zeros count towards them.
    bool valid = !digits.empty() && digits.size() <= 20;
    for (const char c : digits) {
        const int digit = c >= '0' && c <= '9'          ? c - '0'
                          : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                        : -1;
        // Tested before the multiplication, so value cannot wrap. The bound suits the factor 16
        // and serves decimal too, which refuses decimals from about 2^60 on, far above the largest
        // limit passed in, 0xFFFFFFFF.
        if (digit < 0 || value > (std::numeric_limits<std::uint64_t>::max() - digit) / 16) {
            valid = false;
            break;
        }
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    }
    if (!valid || value > largest)
        throw Usage(std::string(option) + " \"" + text + "\" is no number from 0 to " +
                    std::to_string(largest) + " (decimal, or hexadecimal after 0x)");
    return value;
}

std::string FormatList() {
    std::string list;
    for (const std::string& name : conversion::FormatNames())
        list += (list.empty() ? "" : ", ") + name;
    return list;
}

// The 32 must match the default of RawConversionOptions::recordSize. A --record-size 32 on the
// command line looks the same as none and does not count as given.
bool AnyGiven(const RawConversionOptions& raw) {
    return raw.format || raw.address || raw.start || raw.fill || raw.addressWidth ||
           raw.recordSize != 32 || raw.header || raw.convertOnly;
}

}  // namespace

// CLI11 keeps references to the fields of raw, so raw must outlive the parse.
void DescribeConversionOptions(CLI::App& app, RawConversionOptions& raw) {
    const std::string formats =
        conversion::ConversionAvailable()
            ? "the input's format, as srec_cat names it (" + FormatList() +
                  "); default: S-records, or Intel HEX and ELF told by their content"
            : "not in this build: it sends S-record and Altera files as they are";
    app.add_option("--input-format", raw.format, formats)->type_name("NAME");
    app.add_option("--address", raw.address, "where a --input-format binary image starts")
        ->type_name("ADDR");
    // 250 data bytes, 4 address bytes and the checksum make 255, the most a record's count byte
    // can state.
    app.add_option("--record-size", raw.recordSize,
                   "data bytes in each converted S-record (default 32)")
        ->check(CLI::Range(1, 250))
        ->type_name("N");
    app.add_option("--address-width", raw.addressWidth,
                   "address bytes of the converted data records: 2 (S1), 3 (S2) or 4 (S3); "
                   "default: the fewest that hold the image")
        ->check(CLI::Range(2, 4))
        ->type_name("N");
    app.add_option("--header", raw.header,
                   "the converted file's S0 text (default: the input file's name)")
        ->type_name("TEXT");
    app.add_option("--start", raw.start,
                   "the execution start address of the converted file (default: the input's, "
                   "where it has one)")
        ->type_name("ADDR");
    app.add_option("--fill", raw.fill,
                   "fill the gaps of the converted image with BYTE (default: gaps stay gaps)")
        ->type_name("BYTE");
    app.add_flag("--convert-only", raw.convertOnly,
                 "write the converted S-records to --output FILE and send nothing");
}

void TakeConversionOptions(const RawConversionOptions& raw, Options& options) {
    // With no conversion option given, options stays untouched and a build without the converter
    // raises no error.
    if (!AnyGiven(raw)) return;
    if (!conversion::ConversionAvailable())
        throw Usage(
            "this build of brindlecast-send does not convert firmware formats: give an "
            "S-record or Altera file without --input-format and the conversion options");
    conversion::ConversionOptions& settings = options.conversion;
    if (raw.format) {
        // The settings hold the canonical spelling, since later code compares names such as
        // "binary" and "elf" exactly.
        settings.format = conversion::CanonicalFormatName(*raw.format);
        if (!settings.format)
            throw Usage("--input-format \"" + *raw.format + "\" is none of " + FormatList());
    }
    // An absent format compares unequal, so binary is false when the format is left to the file's
    // content.
    const bool binary = settings.format == std::string("binary");
    if (binary && !raw.address)
        throw Usage("--input-format binary needs --address ADDR: a raw image has no addresses");
    if (raw.address && !binary)
        throw Usage("--address places a raw binary image: it goes with --input-format binary");
    // The limits keep the later narrowing harmless: addresses fit 32 bits and the fill fits one
    // byte, so --fill 0x1FF (511) is refused.
    if (raw.address) settings.address = Number(*raw.address, 0xFFFFFFFFu, "--address");
    if (raw.start) settings.start = Number(*raw.start, 0xFFFFFFFFu, "--start");
    if (raw.fill) settings.fill = static_cast<std::uint8_t>(Number(*raw.fill, 0xFF, "--fill"));
    settings.addressWidth = raw.addressWidth;
    settings.recordSize = raw.recordSize;
    settings.header = raw.header;
    options.convertOnly = raw.convertOnly;
    if (options.convertOnly && !options.output)
        throw Usage("--convert-only writes the converted S-records to --output FILE: give it");
    if (options.convertOnly && options.checkOnly)
        throw Usage("--convert-only and --check-only contradict each other");
    if (options.kind == engine::FileKind::Altera)
        throw Usage("an Altera table is sent as it is: the conversion options make S-records");
}

}  // namespace sender
