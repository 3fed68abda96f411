/*
 * Converts between the program's UTF-8 and single-byte Latin-1 and Windows-1250 texts, and finds
 * UTF-8 split points by UTF-16 length. Latin-1 maps each byte to the code point of the same value;
 * Windows-1250 goes through kPolish and kShared in both directions, so a character survives the
 * round trip only if one of them lists it. SequenceLength serves both the Windows-1250 encoder and
 * the splitter's backward scan.
 */
#include "regional/text_encoding.h"

namespace quorvel {
namespace {

// Length in bytes of the UTF-8 sequence led by `lead`; 0 for a continuation or bad byte.
size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

// The Polish letters of Windows-1250.
constexpr struct {
    char16_t character;
    unsigned char code;
} kPolish[] = {
    {u'Ą', 0xA5}, {u'Ć', 0xC6}, {u'Ę', 0xCA}, {u'Ł', 0xA3}, {u'Ń', 0xD1}, {u'Ś', 0x8C},
    {u'Ź', 0x8F}, {u'Ż', 0xAF}, {u'ą', 0xB9}, {u'ć', 0xE6}, {u'ę', 0xEA}, {u'ł', 0xB3},
    {u'ń', 0xF1}, {u'ś', 0x9C}, {u'ź', 0x9F}, {u'ż', 0xBF},
};
// U+00A0..U+00FF that Windows-1250 has at the same code.
constexpr char16_t kShared[] =
    u"\u00A0\u00A4\u00A6\u00A7\u00A8\u00A9\u00AB\u00AC"
    u"\u00AD\u00AE\u00B0\u00B1\u00B4\u00B5\u00B6\u00B7"
    u"\u00B8\u00BB\u00C1\u00C2\u00C4\u00C7\u00C9\u00CB"
    u"\u00CD\u00CE\u00D3\u00D4\u00D6\u00D7\u00DA\u00DC"
    u"\u00DD\u00DF\u00E1\u00E2\u00E4\u00E7\u00E9\u00EB"
    u"\u00ED\u00EE\u00F3\u00F4\u00F6\u00F7\u00FA\u00FC"
    u"\u00FD";

// Writes one, two or three bytes; its only caller passes code points no higher than U+FFFD.
void AppendUtf8(std::string& text, char32_t c) {
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

// Each byte from 0x80 up becomes two, such as 0xE9 as C3 A9, so the output is at most twice the
// input.
std::string Latin1ToUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (char b : bytes) {
        const auto c = static_cast<unsigned char>(b);
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

std::optional<std::string> Utf8ToLatin1(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            bytes += static_cast<char>(lead);
            ++i;
            continue;
        }
        // Only two-byte sequences C2 80 .. C3 BF map to U+0080..U+00FF.
        if ((lead != 0xC2 && lead != 0xC3) || i + 1 >= text.size()) return std::nullopt;
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        // The lead's low two bits and the continuation's six bits give the code: C3 A9 gives (3 <<
        // 6) | 0x29 = 0xE9.
        bytes += static_cast<char>(((lead & 0x03) << 6) | (next & 0x3F));
        i += 2;
    }
    return bytes;
}

std::string Utf8ToWindows1250(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = SequenceLength(lead);
        // ASCII passes; a stray continuation byte, a bad lead or a sequence running past the end
        // gives one "?" and moves on by one byte.
        if (length <= 1 || i + length > text.size()) {
            bytes += lead < 0x80 ? static_cast<char>(lead) : '?';
            ++i;
            continue;
        }
        // The lead keeps 5, 4 or 3 payload bits for sequences of 2, 3 or 4 bytes.
        char32_t c = lead & (0x7F >> length);
        bool whole = true;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            whole = whole && (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // A broken sequence costs only its lead byte and one "?", so the bytes after it are read
        // again as fresh leads.
        i += whole ? length : 1;
        char code = '?';
        for (const auto& p : kPolish) {
            if (whole && c == p.character) code = static_cast<char>(p.code);
        }
        // Only code points listed in kShared map to their own value; others in U+00A0..U+00FF stay
        // "?".
        if (whole && c >= 0xA0 && c <= 0xFF &&
            std::u16string_view(kShared).find(static_cast<char16_t>(c)) !=
                std::u16string_view::npos) {
            code = static_cast<char>(c);
        }
        bytes += code;
    }
    return bytes;
}

std::string Windows1250ToUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 8);
    for (char b : bytes) {
        const auto code = static_cast<unsigned char>(b);
        // Bytes from 0x80 up decode only through kPolish or kShared; every other one becomes
        // U+FFFD.
        char32_t c = code < 0x80 ? code : U'\uFFFD';
        for (const auto& p : kPolish) {
            if (code == p.code) c = p.character;
        }
        if (code >= 0xA0 && std::u16string_view(kShared).find(static_cast<char16_t>(code)) !=
                                std::u16string_view::npos) {
            c = code;
        }
        AppendUtf8(text, c);
    }
    return text;
}

// Walks back one character at a time, skipping continuation bytes to reach its lead; a 4-byte lead
// counts two units. "aé" (61 C3 A9) with 1 unit splits at offset 1; 0 units, or more than the text
// holds, gives its size.
size_t SplitBeforeLastUtf16Units(std::string_view text, size_t units) {
    size_t split = text.size();
    size_t counted = 0;
    while (split > 0 && counted < units) {
        size_t start = split - 1;
        while (start > 0 && SequenceLength(static_cast<unsigned char>(text[start])) == 0) --start;
        counted += SequenceLength(static_cast<unsigned char>(text[start])) == 4 ? 2 : 1;
        split = start;
    }
    return counted < units ? text.size() : split;
}

}  // namespace quorvel
