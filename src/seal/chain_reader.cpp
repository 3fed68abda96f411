/*
 * Checks one line of a chain per call, keeping the line count, the previous line's hash and the
 * key in force across calls, so lines must come in file order, each with its line end.
 */
#include "seal/chain_reader.h"

#include "seal/seal_key.h"
#include "seal/seal_line.h"
#include "seal/sha256.h"

namespace quorvel {

std::optional<JsonObject> ChainReader::Read(std::string_view line) {
    const size_t number = ++number_;
    // The whole line, line end included, is hashed for the next line's prev; the first line is
    // compared with an empty prev.
    const std::string prev = std::exchange(prev_, Sha256Hex(line));
    std::optional<JsonObject> object = ParseJsonObject(line.substr(0, line.size() - 1));
    if (!object) {
        findings_.push_back(At(number) + " edited");
        return std::nullopt;
    }
    if (JsonStringMember(*object, "prev") != prev) {
        // The line before is not the one this line was chained to.
        findings_.push_back(At(number == 1 ? 1 : number - 1) + " edited");
    }
    if (const std::optional<std::string> key = JsonStringMember(*object, "key")) {
        // keys_ grows only when the key changes, so a chain signed by one key lists it once.
        if (*key != key_) keys_.push_back(*key);
        key_ = *key;
        if (requiredKey_ && key_ != *requiredKey_) {
            findings_.push_back(At(number) + ": signed by key " + KeyFingerprint(key_) +
                                ", not by the key given");
        }
    }
    const std::optional<SignedText> signedText = SignedTextOf(line);
    if (!signedText) {
        findings_.push_back(At(number) + " is not signed");
    } else if (!SignatureMatches(key_, signedText->text, signedText->signature)) {
        findings_.push_back(At(number) + ": the signature does not match");
    }
    return object;
}

}  // namespace quorvel
