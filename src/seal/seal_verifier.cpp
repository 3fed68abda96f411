/*
 * Checks a recording against its seal in one pass. ReadSeal feeds each line that ChainReader
 * parses to ReadSealLine, which builds a list of entries per file from its checkpoint and close
 * lines. ChainReader is also handed broken_ and the required key. CheckFile then reads each named
 * file once from start to end, comparing the running digest at every entry's byte count.
 * CheckUnsealedFiles sorts files the seal does not name into findings or tails. Verdict folds
 * broken_, tails_ and the record counts into one standing. A Verification serves a single Run, and
 * its members accumulate across these steps.
 */
#include "seal/seal_verifier.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "json/json_text.h"
#include "platform/utf8_path.h"
#include "recording/part_files.h"
#include "seal/chain_reader.h"
#include "seal/seal_key.h"
#include "seal/seal_line.h"
#include "seal/sha256.h"

namespace quorvel {
namespace {

std::string FileNameOf(const std::string& path) {
    // Both slash kinds count as separators. FolderOf keeps the separator, so folder_ + name is a
    // path again, and a bare name gives an empty folder.
    const size_t folder = path.find_last_of("/\\");
    return folder == std::string::npos ? path : path.substr(folder + 1);
}

std::string FolderOf(const std::string& path) {
    const size_t folder = path.find_last_of("/\\");
    return folder == std::string::npos ? std::string() : path.substr(0, folder + 1);
}

bool Exists(const std::string& path) {
    std::error_code error;
    // Uses the error_code overload, so a path that cannot be examined counts as absent instead of
    // throwing.
    return std::filesystem::is_regular_file(Utf8Path(path), error);
}

bool EndsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

constexpr std::string_view kEventsEnd = ".events.csv";

// Events files add no records and are not preferred as lastFile or as the file a tail is reported
// against.
bool IsEventsFile(const std::string& name) {
    return EndsWith(name, kEventsEnd);
}

// A file as one line of the seal found it.
struct Entry {
    uint64_t lines = 0;
    uint64_t bytes = 0;
    // Kept as the seal's hex text and compared with HexOf of the running digest.
    std::string sha256;
    size_t sealLine = 0;
    bool closed = false;
};

struct SealedRun {
    // Also receives files that were remade, since Named lists a name before its entries are
    // cleared.
    std::vector<std::string> files;  // in the order the seal first names them
    std::map<std::string, std::vector<Entry>> entries;
    bool ended = false;    // the seal's last line ends the run
    std::string key;       // of the last run
    std::string lastFile;  // of the last checkpoint or close
};

class Verification {
  public:
    // requiredKey_ is held by reference, so the optional must outlive this object.
    // VerifyRecording's temporary does.
    Verification(std::string sealPath, const std::optional<std::string>& requiredKey,
                 const std::atomic<bool>* cancel)
        : cancel_(cancel),
          sealPath_(std::move(sealPath)),
          sealName_(FileNameOf(sealPath_)),
          folder_(FolderOf(sealPath_)),
          requiredKey_(requiredKey) {}

    SealVerdict Run(const std::vector<std::string>& given) {
        // A missing or empty seal has already added its finding, so Verdict reports Broken with no
        // files read.
        if (!ReadSeal()) return Verdict();
        for (const std::string& name : run_.files) CheckFile(name);
        CheckUnsealedFiles(given);
        return Verdict();
    }

  private:
    bool ReadSeal() {
        std::ifstream in(Utf8Path(sealPath_), std::ios::binary);
        if (!in) {
            Broken(sealName_ + ": no seal beside the recording");
            return false;
        }
        const std::string seal{std::istreambuf_iterator<char>(in), {}};
        if (seal.empty()) {
            Broken(sealName_ + ": the seal is empty");
            return false;
        }
        ChainReader chain(sealName_, requiredKey_, broken_);
        chain.ReadAll(seal, [&](size_t number, const std::optional<JsonObject>& object) {
            // Lines that did not parse arrive without an object and add nothing here.
            if (object) ReadSealLine(*object, chain.At(number), number);
        });
        run_.key = chain.Key();
        return true;
    }

    void ReadSealLine(const JsonObject& object, const std::string& at, size_t number) {
        const std::string type = JsonStringMember(object, "type").value_or("");
        // Only the latest line counts: an "end" followed by any other line leaves the run unended.
        run_.ended = type == "end";
        const std::optional<std::string> file = JsonStringMember(object, "file");
        if (type == "checkpoint" || type == "close") {
            const std::optional<uint64_t> lines = JsonCountMember(object, "lines");
            const std::optional<uint64_t> bytes = JsonCountMember(object, "bytes");
            const std::optional<std::string> sha = JsonStringMember(object, "sha256");
            // Files are opened as folder_ + name, so a name holding a separator is refused. Such a
            // name, like a missing member, counts as an edited seal.
            if (!file || !lines || !bytes || !sha ||
                file->find_first_of("/\\") != std::string::npos) {
                Broken(at + " edited");
                return;
            }
            // Entries keep seal order. CheckFile walks them in that order against growing byte
            // counts.
            Named(*file).push_back({*lines, *bytes, *sha, number, type == "close"});
            // An events file becomes lastFile only while nothing else has. Checkpoints of r_0.csv
            // then r.events.csv leave lastFile at r_0.csv.
            if (!IsEventsFile(*file) || run_.lastFile.empty()) run_.lastFile = *file;
        } else if (type == "remade" && file) {
            // The file starts over: earlier entries no longer apply, but the name stays in files.
            Named(*file).clear();  // the file starts over
        }
    }

    std::vector<Entry>& Named(const std::string& file) {
        if (!run_.entries.count(file)) run_.files.push_back(file);
        return run_.entries[file];
    }

    // Reads the file through, comparing it at each of its seal's lines.
    void CheckFile(const std::string& name) {
        // Every name in files was added by Named, so operator[] finds an existing entry here.
        const std::vector<Entry>& entries = run_.entries[name];
        std::ifstream in(Utf8Path(folder_ + name), std::ios::binary);
        if (!in) {
            Broken(name + ": missing");
            return;
        }
        ++filesChecked_;
        Sha256 sha;
        uint64_t bytes = 0;
        uint64_t lines = 0;
        uint64_t headers = 0;
        bool lineStart = true;
        std::vector<char> block(size_t{1} << 20);
        size_t next = 0;  // the entry to compare with
        uint64_t sealedLines = 0;
        // Consumes every entry whose byte count equals the bytes read so far, and each must match
        // both the line count and the digest. A checkpoint and a close at the same size therefore
        // pass together. It stops at the first mismatch, leaving next on the failing entry.
        auto compare = [&]() -> bool {
            while (next < entries.size() && entries[next].bytes == bytes) {
                const Entry& entry = entries[next];
                if (entry.lines != lines || HexOf(sha.Digest()) != entry.sha256) return false;
                sealedLines = entry.lines;
                ++next;
            }
            return true;
        };
        // Read to the end in any case: the file's whole digest is part of the verdict.
        bool matches = compare();
        // A set cancel ends reading early, and the verdict is then of no meaning.
        while (in && !(cancel_ && *cancel_)) {
            uint64_t room = block.size();
            // Reads stop exactly at the next entry's size so the digest can be taken there. With 0
            // bytes read and the next entry at 17243, room is 17243 rather than 1 MiB. After a
            // mismatch, whole blocks are read.
            if (matches && next < entries.size() && entries[next].bytes > bytes) {
                room = std::min<uint64_t>(room, entries[next].bytes - bytes);
            }
            in.read(block.data(), static_cast<std::streamsize>(room));
            const size_t got = static_cast<size_t>(in.gcount());
            if (got == 0) break;
            sha.Add(block.data(), got);
            for (size_t i = 0; i < got; ++i) {
                // A line starting with 'D' is counted as a header. lineStart carries across
                // blocks, so a line split between reads is still judged by its first byte.
                if (lineStart && block[i] == 'D') ++headers;
                lineStart = block[i] == '\n';
                lines += lineStart;
            }
            bytes += got;
            // Reads never pass the next entry's size, so bytes can only exceed it when that entry
            // is smaller than one already matched.
            if (matches && next < entries.size() && entries[next].bytes < bytes) matches = false;
            if (matches) matches = compare();
        }
        // The digest is kept even for a file found altered: the verdict lists every file read as
        // it is now.
        digests_.push_back({name, HexOf(sha.Digest()), bytes});
        if (!matches || next < entries.size()) {
            // The range runs from the line after the last matched entry to the failing entry's
            // line count. With entries at 401 and 802 lines and the second failing, it reads
            // "402-802". std::max keeps a range from running backwards.
            const uint64_t from = next == 0 ? 1 : entries[next - 1].lines + 1;
            const uint64_t to = std::max(from, entries[std::min(next, entries.size() - 1)].lines);
            Broken(name + ": altered within lines " + std::to_string(from) + "-" +
                   std::to_string(to));
            return;
        }
        if (!IsEventsFile(name)) {
            // Records are line ends minus header lines, so 401 lines with 1 header give 400.
            records_ += lines - headers;
            if (lines > headers) {
                if (firstRecordFile_.empty()) firstRecordFile_ = name;
                lastRecordFile_ = name;
                lastRecordBytes_ = bytes;
            }
        }
        const bool closed = !entries.empty() && entries.back().closed;
        // Bytes past the last entry are either growth after a close, which breaks the seal, or an
        // unsealed tail. A file whose entries were all cleared by "remade" has every byte past
        // zero.
        if (bytes > (entries.empty() ? 0 : entries.back().bytes)) {
            if (closed) {
                Broken(name + ": lines added after line " + std::to_string(sealedLines) +
                       ", after the file was sealed");
            } else {
                tails_.push_back(name);
            }
        }
        // The line count at the last matched entry, which Verdict reports for a tail.
        sealedLines_[name] = sealedLines;
    }

    // A file given, or a part found beside the recording, that the seal does not name.
    void CheckUnsealedFiles(const std::vector<std::string>& given) {
        // Starting with the sealed names makes each name count once and skips files the seal
        // already covered.
        std::set<std::string> seen(run_.files.begin(), run_.files.end());
        std::vector<std::string> others;
        for (const std::string& path : given) {
            // Each given path is widened to whatever RecordingParts returns for it.
            for (const std::string& part : RecordingParts(path)) others.push_back(part);
        }
        for (const std::string& path : others) {
            const std::string name = FileNameOf(path);
            if (name == sealName_ || !seen.insert(name).second || !Exists(path)) continue;
            // After an end line, an extra file belongs to another run. Before it, the file may
            // have been written after the last checkpoint.
            if (run_.ended) {
                Broken(name + ": not in the seal of this recording");
            } else {
                tails_.push_back(name);
            }
        }
    }

    void Broken(std::string finding) { broken_.push_back(std::move(finding)); }

    // The first and the last record's date and time as they stand in the files.
    std::string RecordTime(const std::string& name, bool first, uint64_t end) const {
        std::ifstream in(Utf8Path(folder_ + name), std::ios::binary);
        constexpr uint64_t kLook = 4096;
        // For the first record it reads the file's first 4096 bytes. For the last it reads up to
        // 4096 bytes ending at end: with end 17243, bytes 13147 to 17242.
        const uint64_t start = first || end < kLook ? 0 : end - kLook;
        in.seekg(static_cast<std::streamoff>(start));
        std::string text(static_cast<size_t>(first ? kLook : end - start), '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<size_t>(in.gcount()));
        std::vector<std::string_view> lines;
        for (size_t at = 0; at < text.size();) {
            const size_t lineEnd = std::min(text.find('\n', at), text.size());
            std::string_view line = std::string_view(text).substr(at, lineEnd - at);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            // Skips empty lines, header lines and the last piece without a line end. That piece
            // may be cut by the window or unfinished.
            if (!line.empty() && line[0] != 'D' && lineEnd < text.size()) lines.push_back(line);
            at = lineEnd + 1;
        }
        if (lines.empty()) return "?";  // the files hold no records
        std::string_view line = first ? lines.front() : lines.back();
        const size_t date = line.find(';');
        // The first field is taken as the date and the second as the time: "A;B;C" gives "A B".
        // With a single semicolon only "A" is kept.
        const size_t time = date == std::string_view::npos ? date : line.find(';', date + 1);
        std::string when(line.substr(0, date));
        if (time != std::string_view::npos) {
            const std::string_view clock = line.substr(date + 1, time - date - 1);
            if (!when.empty() && !clock.empty()) when += ' ';
            when += clock;
        }
        return when;
    }

    SealVerdict Verdict() {
        SealVerdict verdict;
        verdict.files = std::move(digests_);
        // Computed for every standing. For key text that is not base64, KeyFingerprint gives an
        // empty string.
        verdict.fingerprint = KeyFingerprint(run_.key);
        if (!broken_.empty()) {
            verdict.standing = SealVerdict::Standing::Broken;
            verdict.findings = std::move(broken_);
            return verdict;
        }
        if (!run_.ended || !tails_.empty()) {
            verdict.standing = SealVerdict::Standing::UnsealedTail;
            // The file whose sealed part ends first in the seal's own order of records: the
            // last recording file with a tail, else the last one sealed.
            std::string file = run_.lastFile.empty() ? sealName_ : run_.lastFile;
            for (const std::string& tail : tails_) {
                if (sealedLines_.count(tail) && !IsEventsFile(tail)) file = tail;
            }
            // operator[] gives 0 for a file never checked, such as the seal's own name when no
            // file was sealed.
            verdict.findings.push_back("intact through line " + std::to_string(sealedLines_[file]) +
                                       " of " + file + "; the rest is not sealed");
            return verdict;
        }
        verdict.standing = SealVerdict::Standing::Intact;
        // Records without a date or a time are told by their number in the run.
        std::string first = firstRecordFile_.empty() ? "?" : RecordTime(firstRecordFile_, true, 0);
        // lastRecordFile_ is set whenever firstRecordFile_ is, so one test covers both.
        std::string last =
            firstRecordFile_.empty() ? "?" : RecordTime(lastRecordFile_, false, lastRecordBytes_);
        // RecordTime returns an empty text when the date and time fields are empty.
        if (first.empty()) first = "record 1";
        if (last.empty()) last = "record " + std::to_string(records_);
        const std::string span = first + ".." + last;
        verdict.findings.push_back(
            "intact: " + std::to_string(records_) + " records in " + std::to_string(filesChecked_) +
            (filesChecked_ == 1 ? " file, " : " files, ") + span + ", key " + verdict.fingerprint);
        return verdict;
    }

    const std::atomic<bool>* cancel_;
    const std::string sealPath_;
    const std::string sealName_;
    const std::string folder_;
    const std::optional<std::string>& requiredKey_;
    SealedRun run_;
    std::vector<std::string> broken_;
    std::vector<std::string> tails_;
    std::vector<SealVerdict::FileDigest> digests_;
    std::map<std::string, uint64_t> sealedLines_;
    uint64_t records_ = 0;
    size_t filesChecked_ = 0;
    std::string firstRecordFile_;
    std::string lastRecordFile_;
    uint64_t lastRecordBytes_ = 0;
};

}  // namespace

std::string SealPathOf(const std::string& path) {
    std::string base;
    // A seal path is its own seal. An events file drops ".events.csv" to reach its recording's
    // base.
    if (EndsWith(path, kSealExtension)) return path;
    if (EndsWith(path, kEventsEnd)) {
        base = path.substr(0, path.size() - kEventsEnd.size());
    } else {
        base = SplitRecordingName(path).base;
        // A part's seal is its recording's: r.seal for r_2.csv, unless r_2.csv is a recording
        // of its own.
        const std::optional<PartName> part = ParsePartName(path);
        // When the name parses as a part and no seal exists under the split base, the part's base
        // is used instead.
        if (part && !Exists(base + kSealExtension)) base = part->base;
    }
    return base + kSealExtension;
}

SealVerdict VerifyRecording(const std::vector<std::string>& files,
                            const std::optional<std::string>& requiredKey,
                            const std::atomic<bool>* cancel) {
    // No files gives the default verdict: Broken, with no findings.
    if (files.empty()) return {};
    return Verification(SealPathOf(files.front()), requiredKey, cancel).Run(files);
}

}  // namespace quorvel
