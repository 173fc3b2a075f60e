#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace lab {

// An incremental SHA-256, so that a device can vouch for every byte of a long stream
// without keeping it.
class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Add(const char* bytes, std::size_t count);
    // The digest in lowercase hexadecimal; the object starts afresh afterwards.
    std::string HexDigest();

    static std::string Of(std::string_view bytes);

  private:
    struct Context;
    std::unique_ptr<Context> context_;
};

}  // namespace lab
