// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/convert/s_record_conversion.h"

#include <srecord/input/filter/offset.h>
#include <srecord/memory.h>
#include <srecord/memory/walker/writer.h>
#include <srecord/record.h>
#include <unistd.h>

#include <boost/make_shared.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "send/convert/elf_image.h"
#include "send/convert/input_formats.h"
#include "send/convert/library_errors.h"
#include "send/convert/motorola_writer.h"

namespace conversion {

namespace {

// Converts a firmware file to S-records by way of a srecord memory image. ConvertToSRecords
// settles the format, reads the file into the image, applies the fill, header and start address,
// and passes the result to MotorolaWriter. The image is read and checked before the output is
// opened, so a refused input does not truncate an existing output file. TemporarySRecords runs the
// same conversion into a temporary file that lasts as long as the object.
std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Hex(unsigned long value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08lX", value);
    return text;
}

// A format named in the options wins over the content, which is then not looked at.
std::string FormatOf(const std::string& path, const ConversionOptions& options) {
    if (options.format) return *options.format;
    if (auto found = FormatByContent(path)) return *found;
    throw ConversionError("\"" + path + "\" is in no format this program can tell by its " +
                          "content; name it with --input-format.");
}

void ReadImage(const std::string& path, const std::string& format, const ConversionOptions& options,
               srecord::memory& image, LibraryErrors& errors) {
    if (format == "elf") return LoadElfImage(path, image);
    if (format == "binary" && !options.address)
        throw ConversionError(
            "A raw binary image has no addresses: say where it starts with "
            "--address ADDR.");
    srecord::input::pointer input = OpenReader(format, path);
    // Must come before the reading: with errors in place, a fatal library error becomes a
    // ConversionError instead of ending the process. errors belongs to the caller and so outlives
    // input.
    input->set_quit(errors);
    // The filter adds the address to that of each record. A raw image counts from 0, so with
    // --address 0x8000 its first byte lands at 0x8000; address 0 needs no filter.
    if (options.address && *options.address != 0)
        input = srecord::input_filter_offset::create(input, static_cast<long>(*options.address));
    // As srec_cat: a byte given twice with one value is a warning, with two values an error.
    image.reader(input, srecord::defcon_warning, srecord::defcon_fatal_error);
}

// Fills between the lowest and highest byte and never outside them: with bytes at 0x100 and 0x103,
// 0x101 and 0x102 get the value. The upper bound is one past the last byte, and 0 means an empty
// image.
void FillGaps(srecord::memory& image, std::uint8_t value) {
    if (image.get_upper_bound() == 0) return;
    for (unsigned long address = image.get_lower_bound(); address < image.get_upper_bound();
         ++address)
        if (!image.set_p(address)) image.set(address, value);
}

// upperBound is one past the last address, hence the strict comparison: 0x10000 means a last
// address of 0xFFFF and still needs 2 bytes, 0x10001 needs 3.
int AddressBytesFor(unsigned long upperBound) {
    if (upperBound > 0x1000000UL) return 4;
    if (upperBound > 0x10000UL) return 3;
    return 2;
}

// An explicit width is a promise about the data records. Without this check the writer would
// quietly use wider records for high addresses.
void CheckFits(const srecord::memory& image, const ConversionOptions& options) {
    if (options.addressWidth && image.get_upper_bound() > 0 &&
        AddressBytesFor(image.get_upper_bound()) > *options.addressWidth)
        throw ConversionError("The image reaches address " + Hex(image.get_upper_bound() - 1) +
                              ", which " + std::to_string(*options.addressWidth) +
                              " address bytes cannot hold; give --address-width " +
                              std::to_string(AddressBytesFor(image.get_upper_bound())) +
                              " or leave it out.");
}

// stdout belongs to the whole process, so it stays open.
struct FileClose {
    void operator()(std::FILE* file) const {
        if (file != stdout) std::fclose(file);
    }
};

std::unique_ptr<std::FILE, FileClose> OpenOutput(const std::string& outputPath) {
    // "-" stands for standard output.
    if (outputPath == "-") return std::unique_ptr<std::FILE, FileClose>(stdout);
    std::unique_ptr<std::FILE, FileClose> file(std::fopen(outputPath.c_str(), "wb"));
    if (!file)
        throw ConversionError("\"" + outputPath + "\" cannot be written: " + std::strerror(errno) +
                              ".");
    return file;
}

// Returns the data bytes written.
std::uint64_t WriteSRecords(const srecord::memory& image, const ConversionOptions& options,
                            const std::string& outputPath) {
    // Declared before writer, which holds the bare pointer, so the file is still open for as long
    // as the writer exists.
    const auto file = OpenOutput(outputPath);
    const auto writer = boost::make_shared<MotorolaWriter>(
        file.get(), options.addressWidth.value_or(2), options.recordSize);
    image.walk(srecord::memory_walker_writer::create(writer));
    writer->Finish();
    // Buffered text may fail only when it is flushed, and the fclose in FileClose has its result
    // ignored, so a full disk has to be noticed here.
    const bool flushed = std::fflush(file.get()) == 0;
    if (writer->Failed() || !flushed || std::ferror(file.get()))
        throw ConversionError("The converted S-records could not be written to \"" + outputPath +
                              "\": " + std::strerror(errno) + ".");
    return writer->DataBytes();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

// Knows two signs: a leading colon for Intel HEX and the four-byte ELF mark. A file that is empty
// or cannot be opened yields no bytes and so nullopt.
std::optional<std::string> FormatByContent(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char head[4] = {};
    file.read(head, sizeof head);
    const std::streamsize got = file.gcount();
    if (got >= 1 && head[0] == ':') return "intel";
    // The literal is split because E is a hexadecimal digit and would otherwise be read as part of
    // the \x7F escape.
    if (got == 4 && std::memcmp(head,
                                "\x7F"
                                "ELF",
                                4) == 0)
        return "elf";
    return std::nullopt;
}

ConversionResult ConvertToSRecords(const std::string& path, const ConversionOptions& options,
                                   const std::string& outputPath) {
    // Guards callers that do not come through the command line, where CLI11 has checked the range
    // already.
    if (options.recordSize < 1 || options.recordSize > 250)
        throw ConversionError("A record holds 1 to 250 data bytes, not " +
                              std::to_string(options.recordSize) + ".");
    ConversionResult result;
    result.format = FormatOf(path, options);
    LibraryErrors errors;
    srecord::memory image;
    ReadImage(path, result.format, options, image, errors);
    // Reached only if the read succeeded; after a fatal error the warnings travel in the
    // exception's text instead.
    result.warnings = Lines(errors.Warnings());
    if (options.fill) FillGaps(image, *options.fill);
    CheckFits(image, options);
    image.set_header(options.header.value_or(BaseName(path)));
    // Comes after the reading, so it replaces a start address taken from the input.
    if (options.start) image.set_execution_start_address(*options.start);
    result.dataBytes = WriteSRecords(image, options, outputPath);
    return result;
}

TemporarySRecords::TemporarySRecords(const std::string& path, const ConversionOptions& options) {
    const char* folder = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string name = std::string(folder && *folder ? folder : "/tmp") + "/brindlecast-XXXXXX.hex";
    // mkstemps replaces the six X and creates the file under a name not in use; the 4 is the
    // length of ".hex". The descriptor is closed at once because ConvertToSRecords opens the file
    // again by its path.
    const int made = ::mkstemps(name.data(), 4);
    if (made < 0)
        throw ConversionError("No temporary file for the converted S-records can be made in \"" +
                              name.substr(0, name.rfind('/')) + "\": " + std::strerror(errno) +
                              ".");
    ::close(made);
    path_ = name;
    // A constructor that throws gets no destructor call, so the file has to be removed here before
    // the exception goes on.
    try {
        result_ = ConvertToSRecords(path, options, path_);
    } catch (...) {
        ::unlink(path_.c_str());
        throw;
    }
}

TemporarySRecords::~TemporarySRecords() { ::unlink(path_.c_str()); }

}  // namespace conversion
