#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel {

// A settings file in the profile (INI) layout, read and written with the rules of the
// Windows profile functions: section and key names match without regard to case, values
// lose blanks around them and one pair of enclosing quotes, at most 2047 characters of a
// value are taken; writing replaces an existing key on its own line, appends a missing key
// at the end of its section (or a missing section at the end of the file) and leaves every
// other line as it is. Each write goes to the disk at once, as a whole new file that takes
// the old one's place only once it is complete: a full disk leaves the old file as it was.
// A UTF-8 byte-order mark that an editor put at the start is passed over. A file saved as
// "Unicode" (UTF-16 little-endian with its byte-order mark, as Notepad does) is read as such
// and written back in the same form. A file that is a symbolic link is written through to
// its target. A file of absurd size (over 64 MiB) is no settings file: it reads as empty and
// is never written over.
//
// Otherwise the file is 8-bit text in the system's code page (Windows) or the locale's
// character set (Linux); the program's side is UTF-8. Characters the code page lacks do not
// survive.
class ProfileFile {
  public:
    explicit ProfileFile(std::string path);

    const std::string& Path() const { return path_; }
    bool Exists() const;

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& fallback) const;
    // The file as it is now, for reading many keys with one reading of the file.
    ProfileFile Snapshot() const;
    // Larger than any settings file: refused.
    bool TooLarge() const;
    // Decimal, or hexadecimal with 0x; anything else (an empty value too) gives `fallback`.
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t fallback) const;

    // false when the file cannot be written.
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);
    // The same as writing each key in turn, in one replacement of the file.
    using KeyValues = std::vector<std::pair<std::string, std::string>>;
    bool WriteStrings(const std::string& section, const KeyValues& values);

    static constexpr uintmax_t kMaxBytes = uintmax_t{64} << 20;

  private:
    enum class Encoding { CodePage, Utf16 };
    struct Content {
        std::vector<std::string> lines;  // UTF-16 files' lines in UTF-8, others as they are
        Encoding encoding = Encoding::CodePage;
        bool refused = false;  // too large to be read or written
    };

    void SetKey(Content& content, const std::string& section, const std::string& key,
                const std::string& value) const;
    Content Load() const;
    bool Store(const Content& content) const;

    std::string path_;
    std::shared_ptr<const Content> snapshot_;  // a snapshot's content, read once
};

// Reads an integer the way the profile functions do: optional blanks and sign, decimal or
// 0x hexadecimal digits, nothing else; within 32 bits.
bool ParseProfileInteger(const std::string& text, int32_t& value);

// Puts the complete file `fresh` in the place of `target` in one step, on the disk before
// it returns (rename; MoveFileExW on Windows). false, with `fresh` left, when it cannot.
bool ReplaceWithNewFile(const std::string& fresh, const std::string& target);

// Between UTF-16 little-endian bytes and UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16LeToUtf8(std::string_view bytes);
std::string Utf8ToUtf16Le(std::string_view utf8);

// Between the program's UTF-8 and the 8-bit text of the file.
std::string ToProfileText(const std::string& utf8);
std::string FromProfileText(const std::string& bytes);

}  // namespace quorvel
