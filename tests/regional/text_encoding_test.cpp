#include "regional/text_encoding.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(TextEncoding, Latin1RoundTrip) {
    const std::string bytes = "V1\xE9\xFF\x7F";
    EXPECT_EQ(Latin1ToUtf8(bytes), "V1\xC3\xA9\xC3\xBF\x7F");
    EXPECT_EQ(Utf8ToLatin1(Latin1ToUtf8(bytes)), bytes);
    EXPECT_EQ(Utf8ToLatin1("Wej\xC5\x9B"
                           "cie"),
              std::nullopt);                        // ś is not in ISO 8859-1
    EXPECT_EQ(Utf8ToLatin1("\xC3"), std::nullopt);  // cut sequence
}

// The events' texts in the recordings' code page: every Polish letter, the signs Latin-1 shares
// with it, and "?" for the rest and for what is not UTF-8.
TEST(TextEncoding, Windows1250) {
    EXPECT_EQ(Utf8ToWindows1250("Zażółć gęślą jaźń ĄĆĘŁŃÓŚŹŻ"),
              "Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1 \xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF");
    EXPECT_EQ(Utf8ToWindows1250("25 °C ± 0,5 µA"),
              "25 \xB0"
              "C \xB1 0,5 \xB5"
              "A");
    EXPECT_EQ(Utf8ToWindows1250("€ ñ 😀"), "? ? ?");
    EXPECT_EQ(Utf8ToWindows1250("a\xC3"), "a?");       // cut sequence
    EXPECT_EQ(Utf8ToWindows1250("\xFF\xC5z"), "??z");  // not UTF-8
    // And back, as the viewer reads an events file; any other byte is U+FFFD.
    for (const char* text : {"Zażółć gęślą jaźń ĄĆĘŁŃÓŚŹŻ", "25 °C ± 0,5 µA"}) {
        EXPECT_EQ(Windows1250ToUtf8(Utf8ToWindows1250(text)), text);
    }
    EXPECT_EQ(Windows1250ToUtf8("\x80\x81"), "\uFFFD\uFFFD");
}

TEST(TextEncoding, SplitBeforeLastUtf16Units) {
    struct Case {
        const char* text;
        size_t split;
    };
    const Case cases[] = {
        {"pomiary.csv", 7},
        {"dane", 0},
        {"abc", 3},  // shorter than four: not split
        {"", 0},
        {"x\xC5\x9B.txt", 3},         // "ś" is one unit of two bytes
        {"ab\xF0\x9F\x98\x80xy", 2},  // an emoji is two units
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitBeforeLastUtf16Units(c.text, 4), c.split);
    }
}

}  // namespace
}  // namespace quorvel
