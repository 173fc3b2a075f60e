// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/convert/motorola_writer.h"

#include <srecord/record.h>

#include <cerrno>
#include <cstring>

#include "send/convert/library_errors.h"

namespace conversion {

namespace {

// Turns the records handed to write() into S-record lines and keeps count of the data records and
// bytes. The count record must come after the data and before the start address record, so write()
// emits it on meeting a start address, and Finish() does so otherwise. A failed write sets a flag
// that the caller reads through Failed() at the end, while fatal library errors are thrown as
// ConversionError.
constexpr char kDigits[] = "0123456789ABCDEF";
// A record's count byte covers address, data and checksum.
constexpr std::size_t kLargestRecordBody = 255;

}  // namespace

MotorolaWriter::MotorolaWriter(std::FILE* file, int minimumAddressBytes, int blockSize)
    : file_(file), addressBytes_(minimumAddressBytes), blockSize_(blockSize) {}

// Widens only, so the minimum given to the constructor still holds.
void MotorolaWriter::address_length_set(int bytes) {
    if (bytes > addressBytes_) addressBytes_ = bytes;
}

// Reckons with 4 address bytes and the checksum, so an accepted size fits any address width: 250
// gives 255 and passes, 251 does not.
bool MotorolaWriter::preferred_block_size_set(int bytes) {
    if (bytes < 1 || static_cast<std::size_t>(bytes) + 4 + 1 > kLargestRecordBody) return false;
    blockSize_ = bytes;
    return true;
}

// With a minimum of 2, 0x1234 takes 2 bytes and 0x12345 takes 3; with a minimum of 3, 0x1234 takes
// 3 as well.
int MotorolaWriter::AddressBytesFor(std::uint32_t address) const {
    if (address < 0x10000U && addressBytes_ < 3) return 2;
    if (address < 0x1000000U && addressBytes_ < 4) return 3;
    return 4;
}

void MotorolaWriter::write(const srecord::record& record) {
    switch (record.get_type()) {
        case srecord::record::type_header:
            WriteRecord(0, 0, 2, record.get_data(), record.get_length());
            break;
        case srecord::record::type_data: {
            if (record.get_length() == 0) break;
            const int bytes = AddressBytesFor(record.get_address());
            // Address bytes 2, 3 and 4 give the types S1, S2 and S3.
            WriteRecord(bytes - 1, record.get_address(), bytes, record.get_data(),
                        record.get_length());
            ++dataRecords_;
            dataBytes_ += record.get_length();
            break;
        }
        case srecord::record::type_execution_start_address: {
            WriteDataCount();
            const int bytes = AddressBytesFor(record.get_address());
            // Address bytes 2, 3 and 4 give S9, S8 and S7.
            WriteRecord(11 - bytes, record.get_address(), bytes, nullptr, 0);
            break;
        }
        default:
            // Counts are made here from what was written; nothing else has a record.
            break;
    }
}

void MotorolaWriter::Finish() { WriteDataCount(); }

// Writes at most one count: S5 up to 65535 data records, S6 up to 0xFFFFFF, and none beyond that.
void MotorolaWriter::WriteDataCount() {
    if (countWritten_) return;
    countWritten_ = true;
    if (dataRecords_ < 0x10000U)
        WriteRecord(5, dataRecords_, 2, nullptr, 0);
    else if (dataRecords_ < 0x1000000U)
        WriteRecord(6, dataRecords_, 3, nullptr, 0);
}

// Type 1, address 0x1000 and data 12 34 give count 2 + 2 + 1 = 5. The sum 05+10+00+12+34 is 5B,
// its complement A4, and the line S10510001234A4.
void MotorolaWriter::WriteRecord(int type, std::uint32_t address, int addressBytes,
                                 const std::uint8_t* data, std::size_t length) {
    const std::size_t count = static_cast<std::size_t>(addressBytes) + length + 1;
    if (count > kLargestRecordBody) {
        // A header longer than a record can hold is cut, as srec_cat cuts it.
        length = kLargestRecordBody - static_cast<std::size_t>(addressBytes) - 1;
        return WriteRecord(type, address, addressBytes, data, length);
    }
    std::string line;
    line.reserve(4 + 2 * count + 1);
    unsigned sum = 0;
    const auto put = [&](unsigned byte) {
        line += kDigits[(byte >> 4) & 0xF];
        line += kDigits[byte & 0xF];
        sum += byte;
    };
    line += 'S';
    line += kDigits[type];
    put(static_cast<unsigned>(count));
    for (int shift = 8 * (addressBytes - 1); shift >= 0; shift -= 8) put((address >> shift) & 0xFF);
    for (std::size_t i = 0; i < length; ++i) put(data[i]);
    put(~sum & 0xFF);
    line += '\n';
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size()) failed_ = true;
}

void MotorolaWriter::fatal_error_v(const char* format, va_list arguments) const {
    throw ConversionError(FormattedText(format, arguments));
}

void MotorolaWriter::fatal_error_errno_v(const char* format, va_list arguments) const {
    // Saved first, as formatting the message may change errno.
    const int cause = errno;
    throw ConversionError(FormattedText(format, arguments) + ": " + std::strerror(cause));
}

}  // namespace conversion
