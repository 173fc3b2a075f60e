// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/download_stream_writer.h"

namespace engine {

namespace {

// The zero bytes are part of the protocol: sizeof counts the literal's own terminator.
constexpr char kFlashHeader[] = "FLASH\r\n";
constexpr char kAlteraHeader[] = "ALTERA\r\n";
// Goes out without the literal's zero byte, unlike the header and the terminator, hence the - 1
// wherever its size is taken.
constexpr char kS0Record[] = "S00600004844521B\r\n";
constexpr char kTerminator[] = ".\r\n";
constexpr char kLineEnd[] = "\r\n";

}  // namespace

DownloadStreamWriter::DownloadStreamWriter(DestinationStream& stream, FileKind kind)
    : stream_(stream), kind_(kind) {}

void DownloadStreamWriter::WriteHeader() {
    if (kind_ == FileKind::Flash) {
        stream_.Write(kFlashHeader, sizeof kFlashHeader);
        stream_.Flush();
    } else {
        stream_.Write(kAlteraHeader, sizeof kAlteraHeader);
    }
}

void DownloadStreamWriter::WriteS0Record() {
    stream_.Write(kS0Record, sizeof kS0Record - 1);
    stream_.Flush();
}

void DownloadStreamWriter::WriteLine(std::string& line) {
    // Nothing here strips a line end, so a line that still carried its own would go out with two.
    line.append(kLineEnd, sizeof kLineEnd - 1);
    stream_.Write(line.data(), line.size());
    stream_.Flush();
}

std::uint64_t DownloadStreamWriter::FramingBytes(FileKind kind) {
    // These sums must stay in step with what the write methods send: 9 + 4 = 13 bytes for Altera,
    // which has no S0 record.
    if (kind == FileKind::Altera) return sizeof kAlteraHeader + sizeof kTerminator;
    // 8 + 18 + 4 = 30 bytes for Flash.
    return sizeof kFlashHeader + (sizeof kS0Record - 1) + sizeof kTerminator;
}

std::uint64_t DownloadStreamWriter::LineEndBytes() { return sizeof kLineEnd - 1; }

// Since this does not flush, the end of the download is sure to be out only after the stream's
// Flush or Close.
void DownloadStreamWriter::WriteTerminator() { stream_.Write(kTerminator, sizeof kTerminator); }

}  // namespace engine
