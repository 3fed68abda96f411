#pragma once

// A moment of a recording as a person types it and reads it: the span of stats, of a report.
#include <optional>
#include <string>

#include "recording/record_line.h"
#include "recording/recording_reader.h"
#include "regional/regional_settings.h"

namespace quorvel {

// A moment of a recording as typed: a time of day ("08:05:59", "08:05:59,250") with or
// without a date before it in any form the recordings use, or a record's number.
struct SpanTime {
    std::optional<DateFields> date;
    std::optional<TimeFields> time;
    double number = 0;  // without a time

    static std::optional<SpanTime> Parse(const std::string& text);
    // Its x in a recording drawn against `axis`: a time without a date is the first such
    // moment not before `after`; nothing when the recording has no such x (a time in a
    // recording without times, a number in one with them).
    std::optional<double> Resolve(RecordingAxis axis, double after,
                                  const RegionalSettings& regional) const;
};

// A record's x as the recording's own columns say it: its number, its time of day, or its date
// and time, in the user's forms (with milliseconds when the recording has them).
std::string RecordingPointText(double x, const RecordingSummary& summary,
                               const RegionalSettings& regional);

}  // namespace quorvel
