#pragma once

// JSON text as the program writes and reads it: the objects of one line that its messages,
// its seal and its audit log are made of.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// `text` (UTF-8) as a JSON string, quotes included.
std::string JsonString(std::string_view text);

// One member's value of an object read with ParseJsonObject.
struct JsonValue {
    enum class Kind { String, Number, True, False, Null, Object, Array };
    Kind kind = Kind::Null;
    // A string's text unescaped (UTF-8); a number's text; an object's or array's text as it
    // stands in the line, for reading in its turn.
    std::string text;
};

using JsonObject = std::map<std::string, JsonValue, std::less<>>;

// The members of the JSON object that is the whole of `text` (spaces around it allowed);
// nothing when it is not exactly one well-formed object, or names a member twice.
std::optional<JsonObject> ParseJsonObject(std::string_view text);

// A member's string, or nothing when it is missing or not a string.
std::optional<std::string> JsonStringMember(const JsonObject& object, std::string_view name);
// A member's whole number from 0 up, or nothing when it is missing or not one.
std::optional<uint64_t> JsonCountMember(const JsonObject& object, std::string_view name);

}  // namespace quorvel
