// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/convert/input_formats.h"

#include <srecord/input/file/aomf.h>
#include <srecord/input/file/ascii_hex.h>
#include <srecord/input/file/atmel_generic.h>
#include <srecord/input/file/binary.h>
#include <srecord/input/file/cosmac.h>
#include <srecord/input/file/dec_binary.h>
#include <srecord/input/file/emon52.h>
#include <srecord/input/file/fairchild.h>
#include <srecord/input/file/fastload.h>
#include <srecord/input/file/formatted_binary.h>
#include <srecord/input/file/four_packed_code.h>
#include <srecord/input/file/intel.h>
#include <srecord/input/file/mif.h>
#include <srecord/input/file/mips_flash.h>
#include <srecord/input/file/mos_tech.h>
#include <srecord/input/file/msbin.h>
#include <srecord/input/file/needham.h>
#include <srecord/input/file/os65v.h>
#include <srecord/input/file/ppb.h>
#include <srecord/input/file/ppx.h>
#include <srecord/input/file/signetics.h>
#include <srecord/input/file/spasm.h>
#include <srecord/input/file/spectrum.h>
#include <srecord/input/file/stewie.h>
#include <srecord/input/file/tektronix.h>
#include <srecord/input/file/tektronix_extended.h>
#include <srecord/input/file/ti_tagged.h>
#include <srecord/input/file/ti_tagged_16.h>
#include <srecord/input/file/ti_txt.h>
#include <srecord/input/file/trs80.h>
#include <srecord/input/file/vmem.h>
#include <srecord/input/file/wilson.h>

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "send/convert/s_record_conversion.h"

namespace conversion {

namespace {

using Factory = srecord::input::pointer (*)(const std::string&);

// Wraps a reader class's static create in a plain function, so that readers of different classes
// share the one pointer type Factory and can stand in a table beside their names. FormatNames and
// CanonicalFormatName draw on that table to list and check names, and OpenReader picks the
// function to call. To add a format, include its reader and add one row; the list of names and the
// lookup follow from it.
template <typename Reader>
srecord::input::pointer Create(const std::string& path) {
    return Reader::create(path);
}
// For reader classes that are made through create_be, which selects big-endian byte order, instead
// of create.
template <typename Reader>
srecord::input::pointer CreateBigEndian(const std::string& path) {
    return Reader::create_be(path);
}

// srec_cat's names of its input formats, as its options spell them in full.
const std::vector<std::pair<std::string, Factory>>& Readers() {
    // Built on the first call and kept until the program ends, so references to it stay valid. ELF
    // has no row because LoadElfImage reads it through libelf. Names must be in lower case with
    // underscores, or CanonicalFormatName could never match them.
    static const std::vector<std::pair<std::string, Factory>> readers = {
        {"absolute_object_module_format", Create<srecord::input_file_aomf>},
        {"ascii_hex", Create<srecord::input_file_ascii_hex>},
        {"atmel_generic", CreateBigEndian<srecord::input_file_atmel_generic>},
        {"binary", Create<srecord::input_file_binary>},
        {"cosmac", Create<srecord::input_file_cosmac>},
        {"dec_binary", Create<srecord::input_file_dec_binary>},
        {"elektor_monitor52", Create<srecord::input_file_emon52>},
        {"fairchild", Create<srecord::input_file_fairchild>},
        {"fast_load", Create<srecord::input_file_fastload>},
        {"formatted_binary", Create<srecord::input_file_formatted_binary>},
        {"four_packed_code", Create<srecord::input_file_four_packed_code>},
        {"intel", Create<srecord::input_file_intel>},
        {"memory_initialization_file", Create<srecord::input_file_mif>},
        {"mips_flash_big_endian", CreateBigEndian<srecord::input_file_mips_flash>},
        {"mos_technologies", Create<srecord::input_file_mos_tech>},
        {"msbin", Create<srecord::input_file_msbin>},
        {"needham_hexadecimal", Create<srecord::input_file_needham>},
        {"ohio_scientific", Create<srecord::input_file_os65v>},
        {"ppb", Create<srecord::input_file_ppb>},
        {"ppx", Create<srecord::input_file_ppx>},
        {"signetics", Create<srecord::input_file_signetics>},
        {"spasm_big_endian", CreateBigEndian<srecord::input_file_spasm>},
        {"spectrum", Create<srecord::input_file_spectrum>},
        {"stewie", Create<srecord::input_file_stewie>},
        {"tektronix", Create<srecord::input_file_tektronix>},
        {"tektronix_extended", Create<srecord::input_file_tektronix_extended>},
        {"texas_instruments_tagged", Create<srecord::input_file_ti_tagged>},
        {"texas_instruments_tagged_16", Create<srecord::input_file_ti_tagged_16>},
        {"texas_instruments_text", Create<srecord::input_file_ti_txt>},
        {"trs80", Create<srecord::input_file_trs80>},
        {"vmem", Create<srecord::input_file_vmem>},
        {"wilson", Create<srecord::input_file_wilson>},
    };
    return readers;
}

}  // namespace

// Lets TakeConversionOptions accept the conversion options and the help text list the formats.
bool ConversionAvailable() { return true; }

// Adds "elf" by hand, as it has no row in Readers(), then sorts, so the names appear in
// alphabetical order in help and error texts whatever the order of the table. The list is made
// once and returned by reference.
const std::vector<std::string>& FormatNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all = {"elf"};
        for (const auto& reader : Readers()) all.push_back(reader.first);
        std::sort(all.begin(), all.end());
        return all;
    }();
    return names;
}

// Folds case and turns hyphens into underscores, then asks for a full match: "Four-Packed-Code"
// becomes "four_packed_code" and is found, while a shortened "four_packed" gives nullopt.
std::optional<std::string> CanonicalFormatName(const std::string& written) {
    std::string name;
    // The cast to unsigned char matters because tolower is undefined for negative values, which a
    // plain char above 0x7F can be.
    for (const char c : written)
        name += c == '-' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::vector<std::string>& names = FormatNames();
    if (std::find(names.begin(), names.end(), name) == names.end()) return std::nullopt;
    return name;
}

// Compares names exactly, so format has to be in the form CanonicalFormatName or FormatByContent
// returns. "elf" ends in the exception below, which is why ReadImage handles it before calling
// here.
srecord::input::pointer OpenReader(const std::string& format, const std::string& path) {
    for (const auto& reader : Readers())
        if (reader.first == format) return reader.second(path);
    throw ConversionError("\"" + format + "\" is not an input format this program reads.");
}

}  // namespace conversion
