#pragma once

// Whether a recording is the one the program wrote: its files checked byte for byte against
// its seal, the seal's chain and signatures checked line by line.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

struct SealVerdict {
    enum class Standing {
        Intact,        // every byte matches, and the run was ended
        UnsealedTail,  // everything sealed matches; what came after the last checkpoint (a
                       // crash, a pulled plug, a run still going) is not sealed
        Broken,        // anything else: a changed byte, a line removed or added, a part
                       // missing or from another run, an edited seal, a wrong signature
    };
    Standing standing = Standing::Broken;
    // What it found, one finding a line: the verdict's text.
    std::vector<std::string> findings;
    std::string fingerprint;  // of the key that signed the run (the last run's)
    // Every file the seal names that could be read, as it is now: its SHA-256 and size.
    struct FileDigest {
        std::string name;
        std::string sha256;
        uint64_t bytes = 0;
    };
    std::vector<FileDigest> files;
};

// The seal of the recording `path` is a file of (NAME.seal for NAME.csv, its parts NAME_0.csv...
// and its events file NAME.events.csv; the seal itself).
std::string SealPathOf(const std::string& path);

// Checks the run that `files` (UTF-8 paths) belong to: the files its seal names, and that
// every file given and every part of it found beside them is one of those. `requiredKey`
// (base64 of DER, SealKey::PublicKey): the run must be signed by it. A `cancel` set while
// the files are read ends the check at once, with a verdict of no meaning.
SealVerdict VerifyRecording(const std::vector<std::string>& files,
                            const std::optional<std::string>& requiredKey,
                            const std::atomic<bool>* cancel = nullptr);

}  // namespace quorvel
