#pragma once

// The lines of a run's seal file (NAME.seal beside the recording): JSON Lines, one object a
// line, each beginning with "prev", the SHA-256 of the line before it (empty on the first),
// and ending with "signature", the Ed25519 signature of the line as it would stand without
// that member:
//   {"prev":"","type":"run","time":...,"key":"MCowBQYDK2VwAyEA..."...,"signature":"..."}
//   {"prev":"9f2c...","type":"checkpoint","time":...,"file":"r_0.csv","lines":401,
//    "bytes":17243,"sha256":"...","signature":"..."}
// Types: "run" (who recorded what from which module, and the key), "module" (the module's
// facts changed), "checkpoint" (a file as far as it was pushed to the disk), "close" (a file
// closed), "remade" (a file deleted while recording and made anew: it starts over), "end"
// (recording ended).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "seal/seal_key.h"
#include "seal/sha256.h"

namespace quorvel {

inline constexpr const char* kSealExtension = ".seal";

// The system clock's time in UTC, as the lines carry it: "2026-12-14T09:30:05Z".
std::string UtcTimeNow();

// Who recorded what, where, from which module: the seal's first line of a run.
struct SealRun {
    std::string program;
    std::string user;
    std::string host;
    std::string port;
    std::string firmware;
    std::vector<std::pair<std::string, std::string>> parameters;  // as the module last told
    std::vector<std::pair<std::string, std::string>> options;     // of the recording
};

// A file as far as it was written: its lines (line ends), bytes and their SHA-256.
struct SealedFile {
    std::string name;  // without its folder: the seal lies beside it
    uint64_t lines = 0;
    uint64_t bytes = 0;
    Sha256Digest sha256{};
};

// The members of each type of line, between "prev" and "signature".
std::string RunMembers(const SealRun& run, std::string_view publicKey);
std::string ModuleMembers(const SealRun& run);
std::string FileMembers(std::string_view type, const SealedFile& file);
std::string RemadeMembers(std::string_view fileName);
std::string EndMembers();

// The seal's lines as they are made, each chained to the one before.
class SealChain {
  public:
    // Goes on after `lastLine` (with its line end), the last of a seal already there.
    void After(std::string_view lastLine);
    // The whole line, its line end included, signed by `key` when there is one.
    std::string Line(std::string_view members, const SealKey* key);

  private:
    std::string prev_;
};

// The text a seal line's signature covers, and the signature (base64); nothing when the line
// does not end with a signature member.
struct SignedText {
    std::string text;
    std::string signature;
};
std::optional<SignedText> SignedTextOf(std::string_view line);

}  // namespace quorvel
