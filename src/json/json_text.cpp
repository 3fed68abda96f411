/*
 * Writes JSON strings and reads one-line JSON objects into a flat map of members. JsonString
 * escapes only quotes, backslashes and control bytes below 0x20, so non-ASCII UTF-8 passes through
 * as it is. ParseJsonObject runs a JsonReader over the whole text. Object reads the top-level
 * members and Value sorts each one by kind. Nested only checks the form of an inner object or
 * array and keeps its raw text. JsonStringMember and JsonCountMember then pick typed values out of
 * the resulting map.
 */
#include "json/json_text.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

namespace quorvel {

std::string JsonString(std::string_view text) {
    std::string json = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            json += escaped;
        } else {
            json += c;
        }
    }
    return json + "\"";
}

namespace {

// A reader of one JSON text, strict as RFC 8259, nested no deeper than a line of ours needs.
class JsonReader {
  public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    // Every member is read as a name string, a ':' and then a value at depth 0, with spaces
    // skipped between tokens; after a ',' a name must follow, so a trailing comma fails on the
    // '}'.
    std::optional<JsonObject> Object() {
        JsonObject object;
        SkipSpace();
        if (!Take('{')) return std::nullopt;
        SkipSpace();
        if (Take('}')) return object;
        for (;;) {
            SkipSpace();
            std::string name;
            if (!String(name)) return std::nullopt;
            SkipSpace();
            if (!Take(':')) return std::nullopt;
            SkipSpace();
            JsonValue value;
            if (!Value(value, 0)) return std::nullopt;
            // emplace refuses a name already present, so a repeated member rejects the whole
            // object instead of one value replacing the other.
            if (!object.emplace(std::move(name), std::move(value)).second) return std::nullopt;
            SkipSpace();
            if (Take('}')) return object;
            if (!Take(',')) return std::nullopt;
        }
    }

    bool AtEnd() {
        SkipSpace();
        return at_ == text_.size();
    }

  private:
    // Value refuses a depth above 16, which stops the Value and Nested recursion on deeply nested
    // input; an empty container is still accepted at depth 16, because Nested takes its closing
    // bracket before calling Value.
    static constexpr int kDeepest = 16;

    bool Value(JsonValue& value, int depth) {
        // Running out of text here means a value is missing, as after a ':' at the very end.
        if (depth > kDeepest || at_ >= text_.size()) return false;
        const size_t start = at_;
        const char c = text_[at_];
        if (c == '"') {
            value.kind = JsonValue::Kind::String;
            return String(value.text);
        }
        if (c == '{' || c == '[') {
            value.kind = c == '{' ? JsonValue::Kind::Object : JsonValue::Kind::Array;
            if (!Nested(depth)) return false;
            // start was taken before Nested moved at_, so the text runs from the opening bracket
            // through the closing one, with the spaces inside it.
            value.text.assign(text_.substr(start, at_ - start));
            return true;
        }
        for (const auto& [word, kind] : {std::pair{std::string_view("true"), JsonValue::Kind::True},
                                         {std::string_view("false"), JsonValue::Kind::False},
                                         {std::string_view("null"), JsonValue::Kind::Null}}) {
            // Only the prefix is compared: substr clips at the end, so "tru" matches nothing and
            // then fails as a number, and "nullx" takes null and leaves the x to fail the caller's
            // ',' or '}' check.
            if (text_.substr(at_, word.size()) == word) {
                at_ += word.size();
                value.kind = kind;
                return true;
            }
        }
        // Whatever is not a string, container or word is tried as a number; Number fails at once
        // on a first character that is neither '-' nor a digit.
        value.kind = JsonValue::Kind::Number;
        if (!Number()) return false;
        value.text.assign(text_.substr(start, at_ - start));
        return true;
    }

    // An object or an array, only checked for form.
    bool Nested(int depth) {
        // Value calls this only with at_ on '{' or '[', so when '{' is not taken, '[' is.
        const bool object = Take('{');
        if (!object) Take('[');
        const char end = object ? '}' : ']';
        SkipSpace();
        if (Take(end)) return true;
        for (;;) {
            SkipSpace();
            if (object) {
                std::string name;
                if (!String(name)) return false;
                SkipSpace();
                if (!Take(':')) return false;
                SkipSpace();
            }
            JsonValue value;
            if (!Value(value, depth + 1)) return false;
            SkipSpace();
            if (Take(end)) return true;
            if (!Take(',')) return false;
        }
    }

    bool Number() {
        const size_t start = at_;
        Take('-');
        // A leading zero stands alone: in "012" the 0 ends the number, and the caller then fails
        // on the 1.
        if (Take('0')) {
        } else if (!Digits()) {
            return false;
        }
        // A '.' needs at least one digit after it, so "1." fails while "1.5" passes.
        if (Take('.') && !Digits()) return false;
        if (Take('e') || Take('E')) {
            // At most one sign may follow the exponent mark: "1e5", "1e+5" and "1e-5" are all
            // accepted.
            if (!Take('+')) Take('-');
            if (!Digits()) return false;
        }
        return at_ > start;
    }

    bool Digits() {
        const size_t start = at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
        return at_ > start;
    }

    bool String(std::string& out) {
        out.clear();
        if (!Take('"')) return false;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return true;
            // A raw control byte inside a string must be escaped, so meeting one fails the whole
            // read.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) return false;
            const char e = text_[at_++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    uint32_t code = 0;
                    if (!Hex4(code)) return false;
                    // A high surrogate (D800..DBFF) must be followed at once by an escaped low
                    // surrogate (DC00..DFFF), and the pair is combined into one code point.
                    if (code >= 0xD800 && code < 0xDC00) {
                        uint32_t low = 0;
                        if (!Take('\\') || !Take('u') || !Hex4(low) || low < 0xDC00 ||
                            low >= 0xE000) {
                            return false;
                        }
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    } else if (code >= 0xDC00 && code < 0xE000) {
                        // A low surrogate with no high surrogate before it has no code point, so
                        // it fails.
                        return false;
                    }
                    AppendUtf8(out, code);
                    break;
                }
                default:
                    return false;
            }
        }
        return false;
    }

    bool Hex4(uint32_t& code) {
        // at_ never passes the size of the text, so the subtraction cannot wrap; fewer than four
        // characters left fails.
        if (text_.size() - at_ < 4) return false;
        const char* first = text_.data() + at_;
        const auto [end, error] = std::from_chars(first, first + 4, code, 16);
        // The end pointer must reach all four characters, so a non-hex character or a sign among
        // them, as in "12G4", fails.
        if (error != std::errc() || end != first + 4) return false;
        at_ += 4;
        return true;
    }

    // Encodes a code point of at most 0x10FFFF as 1 to 4 UTF-8 bytes; for example, 0xE9 takes the
    // two-byte branch and gives 0xC3 0xA9.
    static void AppendUtf8(std::string& out, uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    bool Take(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    void SkipSpace() {
        // Only these four whitespace characters are skipped; any other, such as a form feed, is
        // left in place and the parse fails on it.
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }

    std::string_view text_;
    size_t at_ = 0;
};

}  // namespace

std::optional<JsonObject> ParseJsonObject(std::string_view text) {
    JsonReader reader(text);
    std::optional<JsonObject> object = reader.Object();
    // Object stops at its own closing brace, and AtEnd then allows only trailing spaces, so "{}x"
    // or two objects in a row are refused.
    if (!object || !reader.AtEnd()) return std::nullopt;
    return object;
}

std::optional<std::string> JsonStringMember(const JsonObject& object, std::string_view name) {
    // The comparator std::less<> lets find take the string_view directly, without building a
    // std::string.
    const auto member = object.find(name);
    if (member == object.end() || member->second.kind != JsonValue::Kind::String) {
        return std::nullopt;
    }
    return member->second.text;
}

std::optional<uint64_t> JsonCountMember(const JsonObject& object, std::string_view name) {
    const auto member = object.find(name);
    if (member == object.end() || member->second.kind != JsonValue::Kind::Number) {
        return std::nullopt;
    }
    const std::string& text = member->second.text;
    uint64_t count = 0;
    // from_chars into an unsigned type refuses a leading '-' and stops at '.' or 'e', so "-1",
    // "1.5" and "1e3" give nothing; a value above 2^64-1 is reported as out of range.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return count;
}

}  // namespace quorvel
