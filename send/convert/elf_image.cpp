// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/convert/elf_image.h"

#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "send/convert/s_record_conversion.h"

namespace conversion {

namespace {

// Reads an ELF file through libelf and copies the file bytes of its loadable segments into a
// srecord memory image. Descriptor and ElfEnd release the file and the libelf handle on each way
// out, exceptions included. LoadElfImage checks a segment's bounds before touching its bytes, and
// sets the start address last. A ConversionError part way through can leave image partly filled.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

  private:
    int fd_;
};

struct ElfEnd {
    void operator()(Elf* elf) const { elf_end(elf); }
};

// elf_errmsg(-1) describes libelf's latest error, so call this right after the call that failed.
ConversionError ElfError(const std::string& path, const std::string& what) {
    return ConversionError("\"" + path + "\" " + what + ": " + elf_errmsg(-1) + ".");
}

}  // namespace

void LoadElfImage(const std::string& path, srecord::memory& image) {
    // libelf demands this version handshake before elf_begin.
    if (elf_version(EV_CURRENT) == EV_NONE) throw ElfError(path, "cannot be read as ELF");
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0)
        throw ConversionError("\"" + path + "\" cannot be opened: " + std::strerror(errno) + ".");
    // Declared after file, so it is destroyed first: elf_end runs while the descriptor is still
    // open.
    const std::unique_ptr<Elf, ElfEnd> elf(elf_begin(file.Get(), ELF_C_READ, nullptr));
    if (!elf || elf_kind(elf.get()) != ELF_K_ELF)
        throw ConversionError("\"" + path + "\" is not an ELF file.");
    GElf_Ehdr header;
    if (!gelf_getehdr(elf.get(), &header)) throw ElfError(path, "has no ELF header");
    std::size_t segments = 0;
    if (elf_getphdrnum(elf.get(), &segments) != 0) throw ElfError(path, "has no program headers");
    std::size_t fileSize = 0;
    // These bytes belong to the libelf handle: they are not freed here and last until elf_end.
    char* bytes = elf_rawfile(elf.get(), &fileSize);
    if (!bytes) throw ElfError(path, "cannot be read");
    for (std::size_t index = 0; index < segments; ++index) {
        GElf_Phdr segment;
        if (!gelf_getphdr(elf.get(), static_cast<int>(index), &segment))
            throw ElfError(path, "has a program header that cannot be read");
        if (segment.p_type != PT_LOAD || segment.p_filesz == 0) continue;
        // The offset is tested first, so the subtraction cannot wrap. With a file of 1000 bytes,
        // offset 900 and size 200, 200 exceeds the 100 left and the file is refused.
        if (segment.p_offset > fileSize || segment.p_filesz > fileSize - segment.p_offset)
            throw ConversionError("\"" + path + "\" is cut short: segment " +
                                  std::to_string(index) + " lies beyond its end.");
        // The sum is the address just past the segment, so 0xFFFFFF00 with 0x100 bytes reaches
        // exactly 0x100000000 and is accepted.
        if (segment.p_paddr + segment.p_filesz > 0x100000000ULL)
            throw ConversionError("\"" + path + "\" has segment " + std::to_string(index) +
                                  " above 4 GiB, which S-records cannot address.");
        const auto* data = reinterpret_cast<const unsigned char*>(bytes + segment.p_offset);
        for (GElf_Xword offset = 0; offset < segment.p_filesz; ++offset) {
            const unsigned long address = static_cast<unsigned long>(segment.p_paddr + offset);
            // Overlapping segments are accepted as long as they agree on the shared bytes.
            if (image.set_p(address) && image.get(address) != data[offset])
                throw ConversionError("\"" + path +
                                      "\" gives two different values for the byte "
                                      "at address " +
                                      std::to_string(address) + " (its segments overlap).");
            image.set(address, data[offset]);
        }
    }
    // An entry point beyond 32 bits is left out without an error.
    if (header.e_entry <= 0xFFFFFFFFULL)
        image.set_execution_start_address(static_cast<unsigned long>(header.e_entry));
}

}  // namespace conversion
