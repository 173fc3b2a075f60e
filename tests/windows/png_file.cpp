// SPDX-License-Identifier: GPL-3.0-or-later
#include "png_file.h"

#include <windows.h>

#include <algorithm>
#include <array>

namespace windows_test {

namespace {

// Writes RGB pixels as a PNG file without a compression library. WritePng puts a filter byte
// before each row, StoredZlib wraps the rows in uncompressed blocks, and PutChunk frames each
// part; the finished image is then written in one call. Adler32 guards the raw rows, Crc32 each
// chunk. Crc32 builds its table on first use and inverts the value on entry and exit, so an
// earlier result passed as crc carries on from there.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            // The CRC-32 polynomial with its bits reversed, because the value is shifted right,
            // lowest bit first.
            for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Both sums stay below 65521, so each fits 16 bits of the result. The single byte 65 gives a = b =
// 66, that is 0x00420042; no data gives 1.
std::uint32_t Adler32(const std::vector<std::uint8_t>& data) {
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back((value >> shift) & 0xFF);
}

void PutChunk(std::vector<std::uint8_t>& out, const char (&kind)[5],
              const std::vector<std::uint8_t>& body) {
    PutBigEndian(out, static_cast<std::uint32_t>(body.size()));
    // Taken after the length, which the CRC must not cover; it covers kind and body.
    const std::size_t start = out.size();
    out.insert(out.end(), kind, kind + 4);
    out.insert(out.end(), body.begin(), body.end());
    PutBigEndian(out, Crc32(out.data() + start, out.size() - start));
}

std::vector<std::uint8_t> StoredZlib(const std::vector<std::uint8_t>& raw) {
    std::vector<std::uint8_t> out = {0x78, 0x01};
    std::size_t position = 0;
    // A stored block's length has 16 bits, so 70000 bytes become blocks of 65535 and 4465. The
    // test comes last so that empty input still gets its one final block.
    do {
        const std::size_t length = std::min<std::size_t>(raw.size() - position, 65535);
        const bool last = position + length == raw.size();
        out.push_back(last ? 1 : 0);
        // Low byte first, unlike the rest of a PNG, then the complement: 4465 is 0x1171 and goes
        // out as 71 11 8E EE.
        out.push_back(length & 0xFF);
        out.push_back(length >> 8);
        out.push_back(~length & 0xFF);
        out.push_back((~length >> 8) & 0xFF);
        out.insert(out.end(), raw.begin() + position, raw.begin() + position + length);
        position += length;
    } while (position < raw.size());
    PutBigEndian(out, Adler32(raw));
    return out;
}

struct FileHandle {
    HANDLE handle;
    ~FileHandle() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};

}  // namespace

// rgb must hold 3 * width * height bytes, top row first and without padding between rows. error
// must point to a string, which is set only on failure.
bool WritePng(const std::wstring& path, int width, int height, const std::vector<std::uint8_t>& rgb,
              std::string* error) {
    std::vector<std::uint8_t> rows;
    rows.reserve(static_cast<std::size_t>(height) * (3 * width + 1));
    for (int y = 0; y < height; ++y) {
        rows.push_back(0);  // no filter
        const auto row = rgb.begin() + static_cast<std::ptrdiff_t>(y) * 3 * width;
        rows.insert(rows.end(), row, row + 3 * width);
    }
    std::vector<std::uint8_t> header;
    PutBigEndian(header, width);
    PutBigEndian(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", StoredZlib(rows));
    PutChunk(png, "IEND", {});

    FileHandle file{CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE) {
        *error = "cannot create the PNG file (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    DWORD written = 0;
    // A short count fails just as an error does, and the flush comes before success is reported.
    // The file stays in place after a failure.
    if (!WriteFile(file.handle, png.data(), static_cast<DWORD>(png.size()), &written, nullptr) ||
        written != png.size() || !FlushFileBuffers(file.handle)) {
        *error = "cannot write the PNG file (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    return true;
}

}  // namespace windows_test
