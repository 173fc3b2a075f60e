// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>

namespace platform {

// A SHA-256 digest fed in pieces, computed by the system's maintained hash library:
// OpenSSL's libcrypto on POSIX systems, Cryptography API: Next Generation on Windows.
class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Update(const char* bytes, size_t count);
    // The digest of everything fed, as 64 lower-case hexadecimal digits. Ends the digest.
    std::string HexDigest();

  private:
    using Digest = std::array<unsigned char, 32>;
    // Ends the digest and returns it.
    Digest Finish();

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform
