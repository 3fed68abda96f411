#pragma once

// SHA-256 of what the recorder writes and of what verify reads back, with OpenSSL's libcrypto.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quorvel {

using Sha256Digest = std::array<uint8_t, 32>;

// A running SHA-256: bytes go in as they are written, and the digest of everything so far
// can be taken at any time without ending it.
class Sha256 {
  public:
    Sha256();
    Sha256(const Sha256& other);
    Sha256& operator=(const Sha256& other);
    ~Sha256();

    void Add(const void* bytes, size_t count);
    void Add(std::string_view bytes) { Add(bytes.data(), bytes.size()); }
    // The digest of the bytes added so far; more may be added after.
    Sha256Digest Digest() const;
    void Reset();

  private:
    struct Context;
    Context* context_;
};

// Lower-case hexadecimal, as sha256sum prints it.
std::string HexOf(const Sha256Digest& digest);
std::string Sha256Hex(std::string_view bytes);
// The SHA-256 of the file at `path` (UTF-8) and its size; nothing when it cannot be read.
std::optional<std::pair<std::string, uint64_t>> FileSha256Hex(const std::string& path);

}  // namespace quorvel
