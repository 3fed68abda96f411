/*
 * Builds the JSON texts that are published (measurement, alarm, event, info) and the pieces they
 * share. Every instant is written twice, as ISO text with its UTC offset and as a number of Unix
 * seconds. Numbers come from std::to_chars and integer formats, so regional settings do not change
 * them. Optional values become JSON null.
 */
#include "publish/measurement_message.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quorvel {
std::string ModeName(uint8_t mode) {
    static const char* const names[4] = {"0~10V", "0~20mA", "4~20mA", "POTI"};
    // A mode past 3 gives "mode N" instead of reading past the table.
    return mode < 4 ? names[mode] : "mode " + std::to_string(mode);
}

std::string InputUnit(uint8_t mode) {
    static const char* const units[4] = {"V", "mA", "mA", "%"};
    // A mode past 3 has no unit: the empty text.
    return mode < 4 ? units[mode] : "";
}

std::string IsoTime(const LocalDateTime& when, int utcOffsetMinutes) {
    char text[48];
    // The sign comes apart from the magnitude: -90 minutes gives "-01:30", +60 gives "+01:00".
    const int offset = std::abs(utcOffsetMinutes);
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d", when.year,
                  when.month, when.day, when.hour, when.minute, when.second, when.millisecond,
                  utcOffsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
    return text;
}

std::string JsonNumber(float value) {
    // JSON has no token for NaN or infinity, so these become null.
    if (!std::isfinite(value)) return "null";
    char text[32];
    // The shortest form that reads back as the same float, which fits well within 32 bytes.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

int64_t UnixMilliseconds(const LocalDateTime& when) {
    // Subtracting the offset gives UTC: at +60 minutes, 3600 s come off.
    const double local = LocalSeconds(when) - UtcOffsetMinutes(when) * 60.0;
    // Rounded to the nearest millisecond.
    return static_cast<int64_t>(std::llround(local * 1000.0));
}

std::string UnixTimestamp(const LocalDateTime& when) {
    const int64_t ms = UnixMilliseconds(when);
    // Split on the magnitude so that -1500 ms gives "-1.500"; dividing the signed value would
    // print "-1.-500".
    const auto magnitude = static_cast<unsigned long long>(ms < 0 ? -ms : ms);
    char text[32];
    std::snprintf(text, sizeof text, "%s%llu.%03llu", ms < 0 ? "-" : "", magnitude / 1000,
                  magnitude % 1000);
    return text;
}

namespace {

// "time" and "timestamp": one instant, as text with its offset and as a number.
std::string TimeFields(const LocalDateTime& when) {
    return "\"time\":" + JsonString(IsoTime(when, UtcOffsetMinutes(when))) +
           ",\"timestamp\":" + UnixTimestamp(when);
}

}  // namespace

std::string MeasurementJson(const MeasurementSet& m, uint64_t seq) {
    return "{" + TimeFields(m.Time) + ",\"seq\":" + std::to_string(seq) +
           ",\"in1\":" + JsonNumber(m.Ch1) + ",\"in2\":" + JsonNumber(m.Ch2) +
           ",\"fx1\":" + JsonNumber(m.Fx1) + ",\"fx2\":" + JsonNumber(m.Fx2) +
           ",\"mode1\":" + JsonString(ModeName(m.Ch1Mode)) +
           ",\"mode2\":" + JsonString(ModeName(m.Ch2Mode)) + "}";
}

namespace {

std::string OptionalNumber(std::optional<double> value) {
    // Narrowed to float so an event's value takes the same shortest form as a measurement's.
    return value ? JsonNumber(static_cast<float>(*value)) : "null";
}

std::string OptionalSeq(std::optional<uint64_t> seq) {
    // No measurement gives null instead of a number.
    return seq ? std::to_string(*seq) : "null";
}

}  // namespace

std::string AlarmJson(bool alarm, const LocalDateTime& when, std::optional<uint64_t> seq,
                      std::optional<double> value, const std::string& rule) {
    return std::string("{\"state\":") + (alarm ? "\"alarm\"" : "\"normal\"") + "," +
           TimeFields(when) + ",\"seq\":" + OptionalSeq(seq) +
           ",\"value\":" + OptionalNumber(value) + ",\"rule\":" + JsonString(rule) + "}";
}

std::string EventJson(const std::string& event, const std::string& name, const LocalDateTime& when,
                      std::optional<uint64_t> seq, std::optional<double> value,
                      const std::string& text) {
    return "{\"event\":" + JsonString(event) + ",\"name\":" + JsonString(name) + "," +
           TimeFields(when) + ",\"seq\":" + OptionalSeq(seq) +
           ",\"value\":" + OptionalNumber(value) + ",\"text\":" + JsonString(text) + "}";
}

std::string InfoJson(const PublishInfo& info) {
    std::string channels;
    // Each of the four channels becomes an object keyed by kChannelKeys[k], separated by commas.
    for (size_t k = 0; k < 4; ++k) {
        if (k > 0) channels += ",";
        channels += "\"" + std::string(kChannelKeys[k]) +
                    "\":{\"name\":" + JsonString(info.names[k]) +
                    ",\"unit\":" + JsonString(info.units[k]) +
                    ",\"decimals\":" + std::to_string(info.decimals[k]) + "}";
    }
    return "{\"program\":\"Quorvel Analog PC\",\"version\":" + JsonString(info.version) +
           ",\"port\":" + JsonString(info.port) + ",\"firmware\":" + JsonString(info.firmware) +
           ",\"channels\":{" + channels + "}}";
}

}  // namespace quorvel
