/*
 * Computes SHA-256 through OpenSSL's EVP interface: bytes fed in pieces accumulate in one digest
 * context, which is started at construction and again after each reading, and a step OpenSSL
 * refuses becomes a std::runtime_error.
 */
#include "lab/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace lab {

struct Sha256::Context {
    EVP_MD_CTX* digest = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(digest); }
};

namespace {

void Start(EVP_MD_CTX* digest) {
    if (digest == nullptr || EVP_DigestInit_ex(digest, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("cannot start a SHA-256 digest");
}

}  // namespace

Sha256::Sha256() : context_(std::make_unique<Context>()) { Start(context_->digest); }

// Defined here because unique_ptr can delete a Context only where its type is complete.
Sha256::~Sha256() = default;

void Sha256::Add(const char* bytes, std::size_t count) {
    if (EVP_DigestUpdate(context_->digest, bytes, count) != 1)
        throw std::runtime_error("SHA-256 update failed");
}

std::string Sha256::HexDigest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context_->digest, digest, &length) != 1)
        throw std::runtime_error("SHA-256 final failed");
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 0xf];
    }
    // A finalised context takes no more bytes until it is initialised again, so the next Add
    // begins a new digest.
    Start(context_->digest);
    return text;
}

std::string Sha256::Of(std::string_view bytes) {
    Sha256 hash;
    hash.Add(bytes.data(), bytes.size());
    return hash.HexDigest();
}

}  // namespace lab
