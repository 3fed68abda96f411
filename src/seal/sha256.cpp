/*
 * Wraps an OpenSSL digest context behind Sha256. Digest finalises a copy of the context, so the
 * original keeps taking bytes and a digest can be read at any point. HexOf, Sha256Hex and
 * FileSha256Hex build one-shot hashing of strings and files on it. A failure to create, initialise
 * or copy a context is thrown as std::bad_alloc.
 */
#include "seal/sha256.h"

#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <vector>

#include "platform/utf8_path.h"

namespace quorvel {

struct Sha256::Context {
    EVP_MD_CTX* md = nullptr;
};

namespace {

EVP_MD_CTX* NewSha256() {
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    if (!md || EVP_DigestInit_ex(md, EVP_sha256(), nullptr) != 1) throw std::bad_alloc();
    return md;
}

}  // namespace

Sha256::Sha256() : context_(new Context{NewSha256()}) {}

// Builds a fresh context and copies the other's running state into it, so both then go on
// independently.
Sha256::Sha256(const Sha256& other) : context_(new Context{EVP_MD_CTX_new()}) {
    if (!context_->md || EVP_MD_CTX_copy_ex(context_->md, other.context_->md) != 1) {
        throw std::bad_alloc();
    }
}

Sha256& Sha256::operator=(const Sha256& other) {
    // Copies into the existing context. Self-assignment is skipped.
    if (this != &other && EVP_MD_CTX_copy_ex(context_->md, other.context_->md) != 1) {
        throw std::bad_alloc();
    }
    return *this;
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(context_->md);
    delete context_;
}

void Sha256::Add(const void* bytes, size_t count) {
    // An empty add is skipped, so a null pointer with count 0 is never passed on.
    if (count > 0) EVP_DigestUpdate(context_->md, bytes, count);
}

Sha256Digest Sha256::Digest() const {
    // The digest ends a context: it is taken from a copy, and this one goes on.
    const Sha256 copy(*this);
    Sha256Digest digest{};
    unsigned int size = 0;
    // For SHA-256 the digest always fills all 32 bytes, so size is not checked.
    EVP_DigestFinal_ex(copy.context_->md, digest.data(), &size);
    return digest;
}

void Sha256::Reset() {
    // Starts over as if no bytes had been added.
    EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr);
}

std::string HexOf(const Sha256Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(digest.size() * 2);
    for (const uint8_t byte : digest) {
        // High nibble first: byte 0x9f gives "9f".
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

std::optional<std::pair<std::string, uint64_t>> FileSha256Hex(const std::string& path) {
    std::ifstream in(Utf8Path(path), std::ios::binary);
    if (!in) return std::nullopt;
    Sha256 sha;
    uint64_t bytes = 0;
    std::vector<char> block(size_t{1} << 20);
    // A read that hits the end fails but still reports its partial count, so the loop goes on
    // while gcount is nonzero. An empty file gives the digest of no bytes and size 0.
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
        sha.Add(block.data(), static_cast<size_t>(in.gcount()));
        bytes += static_cast<uint64_t>(in.gcount());
    }
    return std::pair{HexOf(sha.Digest()), bytes};
}

std::string Sha256Hex(std::string_view bytes) {
    Sha256 sha;
    sha.Add(bytes);
    return HexOf(sha.Digest());
}

}  // namespace quorvel
