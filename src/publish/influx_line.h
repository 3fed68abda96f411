#pragma once

// Measurements and events as points of InfluxDB's line protocol: the text written to an
// InfluxDB server and, on request, published to PREFIX/influx for Telegraf's MQTT input.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "link/measurement_set.h"
#include "regional/date_time_text.h"

namespace quorvel {

// A bench's name when none is given: the publishing prefix's last level ("b1" of "lab/b1"),
// or with no prefix the host's name.
std::string DefaultBenchName(const std::string& prefix);

// The tags every point of a bench carries.
struct InfluxTags {
    std::string bench;
    std::string port;
};

// A tag's key or value, a field's key: comma, "=" and space escaped with a backslash.
std::string InfluxTagText(std::string_view text);
// A string field's value: quoted, its quotes and backslashes escaped.
std::string InfluxStringField(std::string_view text);

// Nanoseconds since 1970 UTC of a record's time, the same instant as its CSV line.
int64_t UnixNanoseconds(const LocalDateTime& when);

// A measurement: quorvel,bench=B,port=P,mode1=0~10V,mode2=4~20mA in1=5,in2=4.8,fx1=9.8,
// fx2=0.2,seq=7i NS. A value that is no number (NaN, an infinity) is left out; a measurement
// with no value at all is no point (nothing).
std::optional<std::string> MeasurementLine(const MeasurementSet& m, uint64_t seq,
                                           const InfluxTags& tags, int64_t nanoseconds);

// An event: quorvel_event,bench=B,event=alarm-on,name=hot text="...",value=12.71 NS (a tag
// with no value is left out, as the protocol requires; the value only when there is one).
std::string EventLine(const std::string& event, const std::string& name, const std::string& text,
                      std::optional<double> value, const InfluxTags& tags, int64_t nanoseconds);

// Gives each point of a series a time of its own: InfluxDB keeps one point per series and
// time, so measurements stamped in the same millisecond would overwrite each other. Each is
// the record's own time, or a nanosecond after the one before when that is not later.
class PointClock {
  public:
    int64_t Next(const LocalDateTime& when) {
        int64_t ns = UnixNanoseconds(when);
        if (last_ && ns <= *last_) ns = *last_ + 1;
        last_ = ns;
        return ns;
    }

  private:
    std::optional<int64_t> last_;
};

}  // namespace quorvel
