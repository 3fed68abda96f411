/*
 * Checks the JSON reader on one object: escapes, numbers, literals, nested values kept as their
 * raw text, and the refusal of any text that is not exactly one well-formed object with unique
 * keys. It also checks that JsonString's output reads back to the bytes it was given, control
 * bytes included.
 */
#include "json/json_text.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(JsonText, ReadsTheMembersOfOneObject) {
    const std::optional<JsonObject> object =
        ParseJsonObject(R"( {"a":"x\"y\u0141\ud83d\ude00","n":401,"f":-1.5e3,"t":true,"z":null,)"
                        R"("o":{"k":[1,{"m":"}"}]}} )");
    ASSERT_TRUE(object);
    EXPECT_EQ(JsonStringMember(*object, "a"), "x\"y\xC5\x81\xF0\x9F\x98\x80");
    EXPECT_EQ(JsonCountMember(*object, "n"), 401u);
    // A negative, fractional number does not read as a count.
    EXPECT_EQ(JsonCountMember(*object, "f"), std::nullopt);
    EXPECT_EQ(object->at("t").kind, JsonValue::Kind::True);
    EXPECT_EQ(object->at("z").kind, JsonValue::Kind::Null);
    // The "}" inside the nested string does not end the nested value, which is kept byte for byte.
    EXPECT_EQ(object->at("o").text, R"({"k":[1,{"m":"}"}]})");
    EXPECT_EQ(JsonStringMember(*object, "missing"), std::nullopt);
    // JsonString yields a JSON string, not an object, so the parser refuses it.
    EXPECT_EQ(ParseJsonObject(JsonString("\"\\\x01 \xC5\x81")).has_value(), false);
    EXPECT_EQ(JsonStringMember(*ParseJsonObject("{\"s\":" + JsonString("\"\\\x01") + "}"), "s"),
              "\"\\\x01");
}

TEST(JsonText, RefusesWhatIsNotExactlyOneObject) {
    // Each text breaks one rule: empty or unclosed input, an array, trailing text or commas, a
    // leading zero, a repeated key, a bad escape, a raw control byte, a lone surrogate, an
    // unquoted key, or a misspelt literal.
    for (const char* text : {"", "{", "[]", R"({"a":1} x)", R"({"a":1,})", R"({"a":01})",
                             R"({"a":1,"a":2})", R"({"a":"\x"})", "{\"a\":\"\x01\"}",
                             R"({"a":"\ud800"})", R"({a:1})", R"({"a":tru})", R"({"a":[1,]})"}) {
        EXPECT_FALSE(ParseJsonObject(text).has_value()) << text;
    }
}

}  // namespace
}  // namespace quorvel
