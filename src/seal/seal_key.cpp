/*
 * Wraps OpenSSL for the seal's Ed25519 keys. LoadOrMake reads the user's private key from the
 * settings folder, or makes a new pair and writes it there. Sign and SignatureMatches sign and
 * check messages, with public keys and signatures carried as base64 text and a public key as the
 * DER of its SubjectPublicKeyInfo. KeyFingerprint turns that DER into its hex SHA-256, and
 * PublicKeyOfPem reads a PEM file into that base64 text. A SealKey owns its OpenSSL key and frees
 * it when destroyed.
 */
#include "seal/seal_key.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/utf8_path.h"
#include "seal/seal_file.h"
#include "seal/sha256.h"

namespace quorvel {
namespace {

std::string Base64(const unsigned char* bytes, size_t count) {
    // Four characters are needed for every three bytes or part of three: a 64-byte signature takes
    // 4 * 22 = 88 characters.
    std::string text(4 * ((count + 2) / 3), '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes,
                                       static_cast<int>(count));
    text.resize(static_cast<size_t>(length));
    return text;
}

// Bytes of base64 text; nothing for text that is not base64.
std::optional<std::vector<unsigned char>> FromBase64(std::string_view text) {
    // Text whose length is not a multiple of four is rejected before decoding.
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::vector<unsigned char> bytes(text.size() / 4 * 3);
    const int length =
        EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
    if (length < 0) return std::nullopt;
    // The block decoder counts the padding's bytes as zeros.
    size_t padding = 0;
    while (padding < 2 && text[text.size() - 1 - padding] == '=') ++padding;
    // For example, eight characters ending in "==" decode to 6 bytes, of which 2 are padding,
    // leaving 4.
    bytes.resize(static_cast<size_t>(length) - padding);
    return bytes;
}

std::string OpenSslError() {
    // ERR_get_error takes the oldest queued error and the rest are cleared, so a later failure is
    // not reported with an earlier one's text.
    const unsigned long code = ERR_get_error();
    char text[256] = "unknown error";
    if (code != 0) ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    return text;
}

std::string PublicDerBase64(EVP_PKEY* key) {
    unsigned char* der = nullptr;
    // Given a null pointer, i2d_PUBKEY allocates the DER buffer itself, which is why it is freed
    // here.
    const int length = i2d_PUBKEY(key, &der);
    if (length <= 0) return {};
    std::string text = Base64(der, static_cast<size_t>(length));
    OPENSSL_free(der);
    return text;
}

EVP_PKEY* PublicKeyFromBase64(std::string_view publicKey) {
    const std::optional<std::vector<unsigned char>> der = FromBase64(publicKey);
    if (!der) return nullptr;
    const unsigned char* at = der->data();
    return d2i_PUBKEY(nullptr, &at, static_cast<long>(der->size()));
}

std::optional<std::string> ReadSmallFile(const std::string& path) {
    std::ifstream in(Utf8Path(path), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

EVP_PKEY* ReadPrivateKey(const std::string& pem) {
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    EVP_PKEY* key = bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    return key;
}

// secret picks the unencrypted PKCS#8 private PEM or the public PEM; the result is empty when
// writing fails.
std::string PemOf(EVP_PKEY* key, bool secret) {
    BIO* bio = BIO_new(BIO_s_mem());
    const int written =
        secret ? PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr)
               : PEM_write_bio_PUBKEY(bio, key);
    std::string pem;
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    if (written == 1 && length > 0) pem.assign(data, static_cast<size_t>(length));
    BIO_free(bio);
    return pem;
}

}  // namespace

// The public key's base64 DER is worked out once, here, and kept in publicKey_.
SealKey::SealKey(void* key) : key_(key), publicKey_(PublicDerBase64(static_cast<EVP_PKEY*>(key))) {}

SealKey::~SealKey() {
    EVP_PKEY_free(static_cast<EVP_PKEY*>(key_));
}

std::shared_ptr<const SealKey> SealKey::LoadOrMake(const std::string& folder, std::string& error) {
    const std::string path = folder + "/" + kSealKeyFile;
    // Twice at most: a key made meanwhile by the program's other front end is read.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A file that is there but holds no Ed25519 private key is an error; it is not replaced by
        // a new key.
        if (const std::optional<std::string> pem = ReadSmallFile(path)) {
            EVP_PKEY* key = ReadPrivateKey(*pem);
            if (!key || EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) {
                EVP_PKEY_free(key);
                error = path + " holds no Ed25519 private key";
                return nullptr;
            }
            return std::shared_ptr<const SealKey>(new SealKey(key));
        }
        std::error_code made;
        std::filesystem::create_directories(Utf8Path(folder), made);
        EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
        if (!key) {
            error = OpenSslError();
            return nullptr;
        }
        const std::shared_ptr<const SealKey> sealKey(new SealKey(key));
        // The public half first: a private key beside it is then always whole with it.
        std::string publicError;
        // Errors writing the public file are ignored; only the private file's write decides the
        // result.
        WriteNewFile(folder + "/" + kSealPublicKeyFile, PemOf(key, false), false, publicError);
        if (WriteNewFile(path, PemOf(key, true), true, error)) return sealKey;
        // A failed write while the file now exists means another front end wrote its key first, so
        // the loop goes round again and reads that key. On the second attempt, or when no file is
        // there, the failure stands.
        if (attempt == 1 || ReadSmallFile(path) == std::nullopt) {
            error = path + ": " + error;
            return nullptr;
        }
    }
    return nullptr;
}

std::string SealKey::Sign(std::string_view message) const {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // Ed25519 signatures are 64 bytes, and no digest is named because Ed25519 signs the whole
    // message in one call; any failure gives an empty string.
    unsigned char signature[64];
    size_t size = sizeof signature;
    const bool signed_ =
        context &&
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, static_cast<EVP_PKEY*>(key_)) == 1 &&
        EVP_DigestSign(context, signature, &size,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
    EVP_MD_CTX_free(context);
    return signed_ ? Base64(signature, size) : std::string();
}

std::string KeyFingerprint(std::string_view publicKey) {
    // The result is empty for text that is not base64; otherwise it is the hex SHA-256 of the DER
    // bytes.
    const std::optional<std::vector<unsigned char>> der = FromBase64(publicKey);
    if (!der) return {};
    return Sha256Hex(std::string_view(reinterpret_cast<const char*>(der->data()), der->size()));
}

bool SignatureMatches(std::string_view publicKey, std::string_view message,
                      std::string_view signature) {
    EVP_PKEY* key = PublicKeyFromBase64(publicKey);
    const std::optional<std::vector<unsigned char>> bytes = FromBase64(signature);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // Any missing piece, or a key that is not Ed25519, counts as no match.
    const bool matches = key && bytes && context && EVP_PKEY_get_id(key) == EVP_PKEY_ED25519 &&
                         EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key) == 1 &&
                         EVP_DigestVerify(context, bytes->data(), bytes->size(),
                                          reinterpret_cast<const unsigned char*>(message.data()),
                                          message.size()) == 1;
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    // OpenSSL's error queue is cleared, so a failed check leaves nothing for a later OpenSslError
    // to report.
    ERR_clear_error();
    return matches;
}

std::optional<std::string> PublicKeyOfPem(const std::string& path, std::string& error) {
    const std::optional<std::string> pem = ReadSmallFile(path);
    if (!pem) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    BIO* bio = BIO_new_mem_buf(pem->data(), static_cast<int>(pem->size()));
    // Accepts a public key PEM, or a private key PEM whose public half is then taken.
    EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!key) key = ReadPrivateKey(*pem);
    ERR_clear_error();
    if (!key || EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(key);
        error = path + ": holds no Ed25519 key";
        return std::nullopt;
    }
    std::string publicKey = PublicDerBase64(key);
    EVP_PKEY_free(key);
    return publicKey;
}

}  // namespace quorvel
