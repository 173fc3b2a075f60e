// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/source_generator.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace bench {

namespace {

// Generates benchmark input by appending text to a ChunkedFile, whose buffer goes to disk whenever
// it reaches kChunkBytes. Each writer calls FlushIfFull after a whole piece and Finish at the end,
// which writes the remainder and returns the file's size. Data bytes are computed from their index
// alone, which makes the files repeatable.
constexpr int kDataBytesPerRecord = 32;
constexpr std::size_t kChunkBytes = 1 << 20;

// Collects text and writes it out in large pieces, so generating 1 GiB stays quick.
class ChunkedFile {
  public:
    explicit ChunkedFile(const std::string& path)
        : path_(path), out_(path, std::ios::binary | std::ios::trunc) {
        if (!out_) throw std::runtime_error("cannot create " + path);
        // The buffer is tested only after a piece is appended, so it can pass the threshold by
        // part of a piece; the spare room avoids a reallocation then.
        chunk_.reserve(kChunkBytes + 4096);
    }

    std::string& Chunk() { return chunk_; }

    void FlushIfFull() {
        if (chunk_.size() >= kChunkBytes) Flush();
    }

    std::uint64_t Finish() {
        Flush();
        // Closing writes out what the stream still buffers, so a failure such as a full disk may
        // show only after it.
        out_.close();
        if (!out_) throw std::runtime_error("cannot write " + path_);
        return written_;
    }

  private:
    void Flush() {
        out_.write(chunk_.data(), static_cast<std::streamsize>(chunk_.size()));
        written_ += chunk_.size();
        chunk_.clear();
    }

    std::string path_;
    std::ofstream out_;
    std::string chunk_;
    std::uint64_t written_ = 0;
};

std::uint8_t DataByte(std::uint64_t index) {
    // Index 1 gives 2654435761 >> 13 = 324027, whose low byte is 187.
    return static_cast<std::uint8_t>((index * 2654435761u) >> 13);
}

void AppendHexByte(std::string& text, std::uint8_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    text.push_back(kDigits[value >> 4]);
    text.push_back(kDigits[value & 0x0F]);
}

void AppendS3Record(std::string& text, std::uint32_t address, std::uint64_t firstDataIndex) {
    // The count covers address, data and checksum: 4 + 32 + 1 = 37, written as 25.
    const std::uint8_t count = 4 + kDataBytesPerRecord + 1;
    unsigned sum = count;
    text += "S3";
    AppendHexByte(text, count);
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto part = static_cast<std::uint8_t>(address >> shift);
        sum += part;
        AppendHexByte(text, part);
    }
    for (int i = 0; i < kDataBytesPerRecord; ++i) {
        const std::uint8_t value = DataByte(firstDataIndex + i);
        sum += value;
        AppendHexByte(text, value);
    }
    // The checksum is the complement of the sum's low byte, with count, address and data summed;
    // the "S3" is left out.
    AppendHexByte(text, static_cast<std::uint8_t>(~sum));
    text += "\r\n";
}

}  // namespace

std::uint64_t SourceGenerator::WriteSRecords(const std::string& path, std::uint64_t bytes) {
    ChunkedFile file(path);
    static constexpr char kTermination[] = "S70500000000FA\r\n";
    // sizeof includes the closing null, hence the - 1. For 1000 bytes the room is 1000 - 16 = 984,
    // which holds 12 records and makes a file of 976 bytes.
    const std::uint64_t room = bytes > sizeof kTermination ? bytes - (sizeof kTermination - 1) : 0;
    const std::uint64_t records = std::max<std::uint64_t>(room / kRecordLineBytes, 1);
    for (std::uint64_t record = 0; record < records; ++record) {
        AppendS3Record(file.Chunk(), static_cast<std::uint32_t>(record * kDataBytesPerRecord),
                       record * kDataBytesPerRecord);
        file.FlushIfFull();
    }
    file.Chunk() += kTermination;
    return file.Finish();
}

std::uint64_t SourceGenerator::WriteAlteraTable(const std::string& path, std::uint64_t bytes) {
    ChunkedFile file(path);
    std::uint64_t index = 0;
    std::uint64_t produced = 0;
    while (produced < bytes) {
        std::string& text = file.Chunk();
        const std::size_t start = text.size();
        for (int i = 0; i < 16; ++i) {
            text += std::to_string(DataByte(index++));
            text += ',';
        }
        text += '\n';
        // Must be counted before FlushIfFull, which may empty the text that start refers to. Only
        // whole lines are written, so the file can end a little above bytes.
        produced += text.size() - start;
        file.FlushIfFull();
    }
    return file.Finish();
}

std::uint64_t SourceGenerator::WriteSingleLine(const std::string& path, std::uint64_t lineBytes) {
    ChunkedFile file(path);
    for (std::uint64_t i = 0; i < lineBytes; ++i) {
        file.Chunk().push_back("0123456789ABCDEF"[DataByte(i) & 0x0F]);
        file.FlushIfFull();
    }
    // The line end comes on top of lineBytes, so the returned size is lineBytes + 2.
    file.Chunk() += "\r\n";
    return file.Finish();
}

}  // namespace bench
