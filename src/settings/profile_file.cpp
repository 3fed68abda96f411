/*
 * Reads and writes an INI-style settings file by loading it whole into a `Content` of lines,
 * changing lines in memory and writing a complete new file. `Load` skips a UTF-8 byte-order mark,
 * turns a UTF-16LE file into UTF-8 lines and splits the text at '\n'. Reads find the section with
 * `FindSection` and then the key with `KeyOf`, matching names without regard to case. Writes load
 * the file again, apply `SetKey` once per key, and `Store` writes "<target>.new" and swaps it in
 * through `ReplaceWithNewFile`. A snapshot keeps one `Load` result behind a shared pointer, and a
 * file over `kMaxBytes` is marked refused and never stored.
 */
#include "settings/profile_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/utf8_path.h"

namespace quorvel {
namespace {

// A value longer than this many bytes is cut to it in ReadString.
constexpr size_t kMaxValue = 2047;

std::string Trim(const std::string& text) {
    // Lines from Load never hold '\n', so only space, tab and a stray CR need trimming.
    const auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r'; };
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && blank(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && blank(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

// Lengths must match first, so "Port" matches "PORT" but not "Ports"; bytes go to tolower as
// unsigned char, as it requires for bytes above 0x7F.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// "[name]" gives name; other lines give nothing.
bool SectionOf(const std::string& line, std::string& name) {
    const std::string t = Trim(line);
    // The line must start with '[' after trimming, so "x[y]" is no header and "[abc" without ']'
    // is none either.
    if (t.size() < 2 || t.front() != '[') return false;
    const size_t close = t.find(']');
    if (close == std::string::npos) return false;
    // Text after the first ']' is dropped: "[Port] ; note" gives "Port", and "[]" gives an empty
    // name.
    name = Trim(t.substr(1, close - 1));
    return true;
}

bool KeyOf(const std::string& line, std::string& key, std::string& value) {
    // Only the first '=' splits the line, so "a=b=c" gives key "a" and value "b=c".
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return false;
    key = Trim(line.substr(0, equals));
    value = Trim(line.substr(equals + 1));
    // An empty key ("=v") or one starting with ';' after trimming (a comment such as ";x=1") is no
    // key.
    return !key.empty() && key[0] != ';';
}

// Where the section's lines are: [begin, end) after its header; begin == npos when missing.
void FindSection(const std::vector<std::string>& lines, const std::string& section, size_t& begin,
                 size_t& end) {
    begin = std::string::npos;
    end = lines.size();
    std::string name;
    // With lines ["[A]","x=1","[B]","y=2"] and section "b", begin is 3 and end stays 4; for "a",
    // begin is 1 and end is 2.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!SectionOf(lines[i], name)) continue;
        // The header after the first match ends the section, so a later duplicate section of the
        // same name is never read or written.
        if (begin != std::string::npos) {
            end = i;
            return;
        }
        if (SameName(name, section)) begin = i + 1;
    }
}

}  // namespace

ProfileFile::ProfileFile(std::string path) : path_(std::move(path)) {}

bool ProfileFile::Exists() const {
    // False both for a missing file and for one that cannot be opened for reading.
    std::ifstream in(Utf8Path(path_));
    return in.good();
}

ProfileFile ProfileFile::Snapshot() const {
    ProfileFile snapshot(path_);
    // Load on a snapshot returns its own stored content, so a snapshot of a snapshot holds the
    // same lines; copies of the result share one Content.
    snapshot.snapshot_ = std::make_shared<const Content>(Load());
    return snapshot;
}

bool ProfileFile::TooLarge() const {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(Utf8Path(path_), error);
    // A size error, such as a missing file, counts as not too large, so a missing file loads as
    // empty and can be created by a write.
    return !error && size > kMaxBytes;
}

ProfileFile::Content ProfileFile::Load() const {
    // A snapshot never sees later writes; each call returns a copy.
    if (snapshot_) return *snapshot_;
    Content content;
    if (TooLarge()) {
        content.refused = true;
        return content;
    }
    std::ifstream in(Utf8Path(path_), std::ios::binary);
    // A missing file gives empty text and so no lines at all.
    std::string text(std::istreambuf_iterator<char>(in), {});
    // rfind(x, 0) == 0 tests for a prefix; the UTF-16 bytes after the mark become UTF-8 lines,
    // which ReadString and SetKey then leave unconverted.
    if (text.rfind("\xFF\xFE", 0) == 0) {
        content.encoding = Encoding::Utf16;
        text = Utf16LeToUtf8(std::string_view(text).substr(2));
    } else if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
        text.erase(0, 3);
    }
    size_t start = 0;
    // A final '\n' adds no empty line: "a\n\n" gives ["a", ""], and "a\nb" gives ["a", "b"].
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        content.lines.push_back(std::move(line));
        start = end + 1;
    }
    return content;
}

bool ProfileFile::Store(const Content& content) const {
    // Content from a too-large file is never written, so that file stays as it is.
    if (content.refused) return false;
    // A link stays a link: the new file takes its target's place.
    std::error_code linkError;
    std::filesystem::path target = Utf8Path(path_);
    // Without resolving, renaming over the link would turn it into a plain file; weakly_canonical
    // gives the path the link leads to.
    if (std::filesystem::is_symlink(target, linkError)) {
        target = std::filesystem::weakly_canonical(target, linkError);
        if (linkError) return false;
    }
    std::filesystem::path fresh = target;
    // The new file sits in the target's directory, so the final rename stays within one directory.
    fresh += ".new";
    std::string text;
    // Every line, the last too, ends in CRLF, so "a\nb" is written back as "a\r\nb\r\n".
    for (const std::string& line : content.lines) text += line + "\r\n";
    if (content.encoding == Encoding::Utf16) text = "\xFF\xFE" + Utf8ToUtf16Le(text);
    {
        std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        out.close();
        const std::u8string freshName = fresh.u8string();
        const std::u8string targetName = target.u8string();
        // out.good() after close() confirms that every byte was written and flushed; only then is
        // the old file replaced.
        if (out.good() && ReplaceWithNewFile(std::string(freshName.begin(), freshName.end()),
                                             std::string(targetName.begin(), targetName.end()))) {
            return true;
        }
    }
    // On any failure the partial ".new" file is removed and the target keeps its old bytes.
    std::error_code ignored;
    std::filesystem::remove(fresh, ignored);
    return false;
}

std::string ProfileFile::ReadString(const std::string& section, const std::string& key,
                                    const std::string& fallback) const {
    // The file is read again on each call unless this object is a snapshot.
    const Content content = Load();
    const std::vector<std::string>& lines = content.lines;
    size_t begin = 0;
    size_t end = 0;
    FindSection(lines, section, begin, end);
    if (begin == std::string::npos) return fallback;
    std::string k;
    std::string value;
    for (size_t i = begin; i < end; ++i) {
        // The first matching key in the section wins, as in SetKey.
        if (!KeyOf(lines[i], k, value) || !SameName(k, key)) continue;
        // Only a matching pair is stripped: "\"a b\"" gives a b, while "'x\"" and a lone "\"" stay
        // unchanged.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        // The cut counts bytes of the line before conversion to UTF-8.
        if (value.size() > kMaxValue) value.resize(kMaxValue);
        return content.encoding == Encoding::Utf16 ? value : FromProfileText(value);
    }
    return fallback;
}

int32_t ProfileFile::ReadInteger(const std::string& section, const std::string& key,
                                 int32_t fallback) const {
    int32_t value = 0;
    // A missing key reads as "", which fails to parse, so it gives fallback just as "12abc" does.
    return ParseProfileInteger(ReadString(section, key, ""), value) ? value : fallback;
}

bool ProfileFile::WriteString(const std::string& section, const std::string& key,
                              const std::string& value) {
    return WriteStrings(section, {{key, value}});
}

bool ProfileFile::WriteStrings(const std::string& section, const KeyValues& values) {
    // Built without a snapshot, so writing through a snapshot starts from the current file; the
    // snapshot's own lines are not updated.
    Content content = ProfileFile(path_).Load();  // a snapshot's file as it is now
    // Keys are applied in order, so a key given twice ends with its last value.
    for (const auto& [key, value] : values) SetKey(content, section, key, value);
    return Store(content);
}

void ProfileFile::SetKey(Content& content, const std::string& section, const std::string& key,
                         const std::string& value) const {
    std::vector<std::string>& lines = content.lines;
    // The key is written as given; the line replaces any old spacing or quotes around the value.
    const std::string line =
        key + "=" + (content.encoding == Encoding::Utf16 ? value : ToProfileText(value));
    size_t begin = 0;
    size_t end = 0;
    FindSection(lines, section, begin, end);
    // A missing section goes to the end of the file, and a later key of the same WriteStrings call
    // then finds it.
    if (begin == std::string::npos) {
        lines.push_back("[" + section + "]");
        lines.push_back(line);
        return;
    }
    std::string k;
    std::string v;
    for (size_t i = begin; i < end; ++i) {
        if (KeyOf(lines[i], k, v) && SameName(k, key)) {
            lines[i] = line;
            return;
        }
    }
    // After the last line of the section that is not blank.
    size_t at = end;
    while (at > begin && Trim(lines[at - 1]).empty()) --at;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
}

std::string Utf16LeToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() / 2);
    const auto unit = [&](size_t i) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
    };
    // A final odd byte has no partner and is dropped.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        uint32_t c = unit(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 &&
            unit(i + 2) < 0xE000) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the extra i += 2 moves
            // past the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // U+00E9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string Utf8ToUtf16Le(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() * 2);
    const auto put = [&](uint32_t unit) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    };
    for (size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<uint8_t>(utf8[i]);
        // A continuation byte (0x80-0xBF) in lead position gives length 0.
        const size_t length = byte < 0x80    ? 1
                              : byte >= 0xF0 ? 4
                              : byte >= 0xE0 ? 3
                              : byte >= 0xC0 ? 2
                                             : 0;
        // A bad lead byte, or a sequence cut off at the end, yields one U+FFFD per byte, each
        // taken alone.
        if (length == 0 || i + length > utf8.size()) {
            put(0xFFFD);  // not UTF-8
            ++i;
            continue;
        }
        // The lead keeps 0x7F >> length bits (0x1F, 0x0F or 0x07) and each following byte adds its
        // low six: C3 A9 gives 0x03 << 6 | 0x29 = 0xE9.
        uint32_t c = length == 1 ? byte : byte & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) c = c << 6 | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
        i += length;
        if (c >= 0x10000) {
            // 0x1F600 - 0x10000 = 0xF600 gives D800 + 0x3D = D83D and DC00 + 0x200 = DE00; put
            // writes the low byte first.
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return out;
}

bool ParseProfileInteger(const std::string& text, int32_t& value) {
    const std::string t = Trim(text);
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    int base = 10;
    // "0x" is taken as a prefix only with a character after the '0', so "0" alone stays decimal.
    if (t.size() > i + 1 && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A bare sign, a bare "0x" or an empty text has no digits left and fails.
    if (i >= t.size()) return false;
    int64_t magnitude = 0;
    const auto result = std::from_chars(t.data() + i, t.data() + t.size(), magnitude, base);
    // All the rest must be digits: "12abc" fails, and a number beyond int64 fails through
    // from_chars.
    if (result.ec != std::errc() || result.ptr != t.data() + t.size()) return false;
    const int64_t signedValue = negative ? -magnitude : magnitude;
    // Checked in 64 bits: "0xFFFFFFFF" (4294967295) fails, while "-2147483648" fits.
    if (signedValue < INT32_MIN || signedValue > INT32_MAX) return false;
    value = static_cast<int32_t>(signedValue);
    return true;
}

}  // namespace quorvel
