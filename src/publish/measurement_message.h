#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "json/json_text.h"
#include "link/measurement_set.h"
#include "regional/date_time_text.h"

namespace quorvel {

// The texts published for a lab's subscribers: JSON, whatever the user's regional settings.

// A time as ISO 8601 with milliseconds and its offset from UTC:
// "2026-12-12T17:04:26.123+01:00".
std::string IsoTime(const LocalDateTime& when, int utcOffsetMinutes);

// A float as a JSON number in the shortest form that reads back as the same float; null for
// NaN and the infinities, which JSON has no number for.
std::string JsonNumber(float value);

// Milliseconds since 1970-01-01 UTC of a local time.
int64_t UnixMilliseconds(const LocalDateTime& when);
// The same instant as a JSON number of seconds with its milliseconds, "1765556666.123": the
// "timestamp" beside every "time", for subscribers that take a number.
std::string UnixTimestamp(const LocalDateTime& when);

// One measurement frame: PREFIX/measurement, its time the record's.
//   {"time":"...","timestamp":1765556666.123,"seq":N,"in1":5.0,"in2":4.8,"fx1":9.8,"fx2":0.2,
//    "mode1":"0~10V","mode2":"4~20mA"}
std::string MeasurementJson(const MeasurementSet& m, uint64_t seq);

// An alarm's state: PREFIX/alarm/NAME, retained. `seq` and `value` of the measurement that
// changed it, null when none did (the state at the start, a silence).
//   {"state":"alarm","time":"...","timestamp":T,"seq":N,"value":X,"rule":"in1>12.5"}
std::string AlarmJson(bool alarm, const LocalDateTime& when, std::optional<uint64_t> seq,
                      std::optional<double> value, const std::string& rule);

// A line of the events file: PREFIX/event.
//   {"event":"alarm-on","name":"hot","time":"...","timestamp":T,"seq":N,"value":X,"text":"..."}
std::string EventJson(const std::string& event, const std::string& name, const LocalDateTime& when,
                      std::optional<uint64_t> seq, std::optional<double> value,
                      const std::string& text);

// What a subscriber needs to read the measurements: PREFIX/info, retained.
struct PublishInfo {
    std::string version;
    std::string port;
    std::string firmware;
    std::array<std::string, 4> names;  // in1, in2, fx1, fx2
    std::array<std::string, 4> units;
    std::array<int, 4> decimals{2, 2, 2, 2};  // as the bench's readouts show them
};
std::string InfoJson(const PublishInfo& info);
// An input's mode by its name: "0~10V", "0~20mA", "4~20mA", "POTI", or "mode N".
std::string ModeName(uint8_t mode);
// The unit of an input in its mode: V, mA or %.
std::string InputUnit(uint8_t mode);

}  // namespace quorvel
