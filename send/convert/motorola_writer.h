// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <srecord/output.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

namespace conversion {

// Motorola S-record text as srec_cat writes it, fed by srecord's memory walker: an S0 header,
// data records each with the fewest address bytes that hold its address (S1, S2 or S3; never
// fewer than asked for), the S5 or S6 count of data records, and the S9, S8 or S7 record of
// the execution start address, chosen the same way, where there is one. Lines end in LF. Written to
// a file the caller owns; Failed() tells whether any write to it failed.
class MotorolaWriter : public srecord::output {
  public:
    // minimumAddressBytes: 2, 3 or 4; blockSize: data bytes a record at the most.
    MotorolaWriter(std::FILE* file, int minimumAddressBytes, int blockSize);
    ~MotorolaWriter() override = default;

    // Ends the text: the count record, unless the start address record came with it already.
    void Finish();
    bool Failed() const { return failed_; }
    std::uint64_t DataBytes() const { return dataBytes_; }

    void write(const srecord::record& record) override;
    void line_length_set(int) override {}
    void address_length_set(int bytes) override;
    int preferred_block_size_get() const override { return blockSize_; }
    bool preferred_block_size_set(int bytes) override;
    void fatal_error_v(const char* format, va_list arguments) const override;
    void fatal_error_errno_v(const char* format, va_list arguments) const override;
    void warning_v(const char*, va_list) const override {}
    const std::string filename() const override { return "the converted S-records"; }
    const char* format_name() const override { return "Motorola S-Record"; }

  private:
    void WriteRecord(int type, std::uint32_t address, int addressBytes, const std::uint8_t* data,
                     std::size_t length);
    void WriteDataCount();
    int AddressBytesFor(std::uint32_t address) const;

    std::FILE* file_;
    int addressBytes_;
    int blockSize_;
    std::uint32_t dataRecords_ = 0;
    std::uint64_t dataBytes_ = 0;
    bool countWritten_ = false;
    bool failed_ = false;
};

}  // namespace conversion
