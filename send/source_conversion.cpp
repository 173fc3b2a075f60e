// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/source_conversion.h"

#include <fstream>

#include "platform/sha256.h"

namespace sender {

namespace {

// recordSize has no unset state, so it is compared with its default; giving the default value
// explicitly does not count as an option.
bool ConversionOptionsGiven(const Options& options) {
    const conversion::ConversionOptions& settings = options.conversion;
    return options.convertOnly || settings.header || settings.start || settings.fill ||
           settings.addressWidth ||
           settings.recordSize != conversion::ConversionOptions{}.recordSize;
}

}  // namespace

// The lambda puts the chosen format into a copy of the settings before records_ is built from
// them. The digest is taken of the original input, not of the S-records made from it.
SourceConversion::SourceConversion(const Options& options, const std::string& format)
    : records_(options.source, [&] {
          conversion::ConversionOptions settings = options.conversion;
          settings.format = format;
          return settings;
      }()) {
    input_.format = records_.Result().format;
    input_.sha256 = FileDigest(options.source);
}

// A format named in the options wins for any kind of file; the content is looked at only for
// Flash. The complaint about unused options comes last, once neither has given a format.
std::string FormatToConvert(const Options& options) {
    if (options.conversion.format) return *options.conversion.format;
    if (options.kind == engine::FileKind::Flash)
        if (auto format = conversion::FormatByContent(options.source)) return *format;
    if (ConversionOptionsGiven(options))
        throw conversion::ConversionError(
            "\"" + options.source +
            "\" is sent as it is, so the conversion options do not apply to it; name its "
            "format with --input-format to convert it.");
    return {};
}

std::string FileDigest(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    platform::Sha256 digest;
    char buffer[1 << 16];
    // The last read usually comes up short and sets the fail state, yet its bytes still count
    // through gcount: 70000 bytes arrive as 65536 and then 4464.
    while (file) {
        file.read(buffer, sizeof buffer);
        digest.Update(buffer, static_cast<std::size_t>(file.gcount()));
    }
    // A file that did not open never enters the loop and has no eof set, so it is reported here
    // too.
    if (file.bad() || !file.eof())
        throw conversion::ConversionError("\"" + path + "\" could not be read again.");
    return digest.HexDigest();
}

std::string ConversionLine(const std::string& source, const conversion::ConversionResult& result,
                           const std::string& written) {
    return source + ": converted from " + result.format + " to S-records, " +
           std::to_string(result.dataBytes) + " data bytes, written to " + written;
}

}  // namespace sender
