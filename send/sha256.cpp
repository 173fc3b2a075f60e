/*
 * Computes a SHA-256 digest through OpenSSL's EVP calls: the constructor starts a context, Update
 * feeds it any number of pieces in order, and HexDigest finishes it, after which the object takes
 * no more bytes. A call that fails raises std::runtime_error.
 */
#include "send/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace sender {

namespace {

// These EVP functions return 1 for success.
void Require(int result, const char* what) {
    if (result != 1) throw std::runtime_error(std::string("SHA-256: ") + what + " failed");
}

}  // namespace

void Sha256::Free::operator()(evp_md_ctx_st* context) const { EVP_MD_CTX_free(context); }

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
    if (!context_) throw std::runtime_error("SHA-256: no memory for the digest");
    Require(EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr), "initialisation");
}

Sha256::~Sha256() = default;

void Sha256::Update(const char* bytes, size_t count) {
    Require(EVP_DigestUpdate(context_.get(), bytes, count), "update");
}

std::string Sha256::HexDigest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    Require(EVP_DigestFinal_ex(context_.get(), digest, &length), "finalisation");
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        // The high half of the byte comes first: 0xAF becomes "af".
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 0xF];
    }
    return hex;
}

}  // namespace sender
