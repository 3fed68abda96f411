/*
 * Builds InfluxDB line-protocol points from measurements and events, escaping tag text and string
 * fields, and chooses a bench's name when none is given. A tag with an empty value is left out of
 * the line, and a measurement with no finite value gives no line.
 */
#include "publish/influx_line.h"

#include <cmath>

#include "platform/machine_identity.h"
#include "publish/measurement_message.h"

namespace quorvel {
namespace {

std::string Escaped(std::string_view text, std::string_view special) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        if (special.find(c) != std::string_view::npos) escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// ",key=value" for a tag that has a value; the protocol has no empty tag.
std::string Tag(const char* key, std::string_view value) {
    return value.empty() ? std::string() : "," + std::string(key) + "=" + InfluxTagText(value);
}

std::string TagsOf(const InfluxTags& tags) {
    return Tag("bench", tags.bench) + Tag("port", tags.port);
}

}  // namespace

std::string DefaultBenchName(const std::string& prefix) {
    if (prefix.empty()) return HostName();
    // With no '/' find_last_of gives npos, and npos + 1 wraps to 0, so the whole prefix is kept:
    // "lab/b1" gives "b1", "b1" gives "b1".
    return prefix.substr(prefix.find_last_of('/') + 1);
}

std::string InfluxTagText(std::string_view text) {
    return Escaped(text, ", =");
}

std::string InfluxStringField(std::string_view text) {
    return "\"" + Escaped(text, "\"\\") + "\"";
}

int64_t UnixNanoseconds(const LocalDateTime& when) {
    return UnixMilliseconds(when) * 1000000;
}

std::optional<std::string> MeasurementLine(const MeasurementSet& m, uint64_t seq,
                                           const InfluxTags& tags, int64_t nanoseconds) {
    const float values[4] = {m.Ch1, m.Ch2, m.Fx1, m.Fx2};
    std::string fields;
    // Each value's key is kChannelKeys at the same index; only finite values are joined, so with
    // Ch2 NaN the fields hold Ch1, Fx1 and Fx2, comma separated.
    for (size_t k = 0; k < 4; ++k) {
        if (!std::isfinite(values[k])) continue;
        fields +=
            std::string(fields.empty() ? "" : ",") + kChannelKeys[k] + "=" + JsonNumber(values[k]);
    }
    if (fields.empty()) return std::nullopt;
    // The "i" after seq makes InfluxDB store it as an integer, not a float.
    return "quorvel" + TagsOf(tags) + Tag("mode1", ModeName(m.Ch1Mode)) +
           Tag("mode2", ModeName(m.Ch2Mode)) + " " + fields + ",seq=" + std::to_string(seq) + "i " +
           std::to_string(nanoseconds);
}

std::string EventLine(const std::string& event, const std::string& name, const std::string& text,
                      std::optional<double> value, const InfluxTags& tags, int64_t nanoseconds) {
    std::string fields = "text=" + InfluxStringField(text);
    if (value && std::isfinite(*value)) {
        // The value is narrowed to float before it is formatted.
        fields += ",value=" + JsonNumber(static_cast<float>(*value));
    }
    return "quorvel_event" + TagsOf(tags) + Tag("event", event) + Tag("name", name) + " " + fields +
           " " + std::to_string(nanoseconds);
}

}  // namespace quorvel
