#pragma once

// The key that signs the seals of recordings: Ed25519, made at first use and kept in the user's
// own settings folder, its private half readable by the user alone.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

inline constexpr const char* kSealKeyFile = "seal-key.pem";            // private, PKCS #8
inline constexpr const char* kSealPublicKeyFile = "seal-key.pub.pem";  // public

class SealKey {
  public:
    // The key kept in `folder` (UTF-8), or a new one made and kept there when there is none;
    // nothing, with the system's text in `error`, when it can be neither read nor made.
    static std::shared_ptr<const SealKey> LoadOrMake(const std::string& folder, std::string& error);
    SealKey(const SealKey&) = delete;
    SealKey& operator=(const SealKey&) = delete;
    ~SealKey();

    // The Ed25519 signature of `message`, in base64.
    std::string Sign(std::string_view message) const;
    // The public key as base64 of its DER form: the body of its PEM file.
    const std::string& PublicKey() const { return publicKey_; }

  private:
    explicit SealKey(void* key);

    void* key_;  // EVP_PKEY
    std::string publicKey_;
};

// SHA-256 of the public key's DER form in hexadecimal, as
// `openssl pkey -pubin -in seal-key.pub.pem -outform DER | sha256sum` prints it; empty for
// text that is no base64.
std::string KeyFingerprint(std::string_view publicKey);
// Whether `signature` (base64) is the Ed25519 signature of `message` by `publicKey` (base64
// of DER).
bool SignatureMatches(std::string_view publicKey, std::string_view message,
                      std::string_view signature);
// The public key a PEM file holds (a public key, or a private key's public half), as
// SealKey::PublicKey gives it; nothing, with why in `error`, when it holds none.
std::optional<std::string> PublicKeyOfPem(const std::string& path, std::string& error);

}  // namespace quorvel
