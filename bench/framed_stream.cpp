// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/framed_stream.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/expected_stream.h"

namespace bench {

namespace {

// Turns a source file into one framed byte stream, with the end offset of each write kept beside
// the bytes. FromFile reads the whole file, then passes header, lines and terminator through
// Append, which keeps bytes and offsets in step; WriteAt cuts a single write back out of them.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

FramedStream FramedStream::FromFile(const std::string& path, engine::FileKind kind) {
    using namespace std::string_view_literals;
    const std::string source = ReadWhole(path);
    FramedStream stream;
    stream.bytes_.reserve(source.size() + source.size() / 16 + 64);
    const bool flash = kind == engine::FileKind::Flash;
    stream.Append(flash ? testing_support::kFlashHeader : testing_support::kAlteraHeader);
    if (flash) stream.Append(testing_support::kS0Record);

    std::string framed;
    std::size_t start = 0;
    while (start < source.size()) {
        std::size_t end = source.find('\n', start);
        const bool closed = end != std::string::npos;
        if (!closed) end = source.size();
        std::size_t length = end - start;
        // LF and CR LF sources frame alike: "AB\r\n" has end 3 and "AB\n" has end 2, and both
        // leave length 2.
        if (closed && length > 0 && source[end - 1] == '\r') --length;
        framed.assign(source, start, length);
        framed += "\r\n";
        stream.Append(framed);
        start = closed ? end + 1 : end;
    }
    stream.Append(testing_support::kTerminator);
    return stream;
}

std::string_view FramedStream::WriteAt(std::size_t index) const {
    // A write begins where the previous one ended: with ends 10 and 14, write 1 is bytes 10 to 13.
    // The index must be below WriteCount().
    const std::size_t begin = index == 0 ? 0 : writeEnds_[index - 1];
    return std::string_view(bytes_).substr(begin, writeEnds_[index] - begin);
}

void FramedStream::Append(std::string_view piece) {
    bytes_.append(piece);
    writeEnds_.push_back(bytes_.size());
}

}  // namespace bench
