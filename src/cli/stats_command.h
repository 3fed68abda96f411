#pragma once

#include <atomic>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "alarm/alarm_rule.h"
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

// quorvel-cli stats: reads one recording (its part files put in part-number order) and
// prints its span and the figures of each value column in the user's number form:
//   records=N skipped=N
//   from=<date> <time> to=<date> <time>
//   in1 count=N min=X max=X mean=X std=X [nonfinite=N]
// min and max with the file's decimals, mean and std (sample) with six. With a span (`from`
// and `to` as SpanTime texts), the figures of its records, as the viewer shows them for a
// view: min and max each with the time of its first record (min_at=, max_at=).
// `stop` set (Ctrl+C) ends the read within a moment: exit 130, having said so. With `alarms`,
// their episodes over the records instead of the figures.
int RunStats(const std::vector<std::string>& files, const std::string& from, const std::string& to,
             std::ostream& out, std::ostream& err, const RegionalSettings& regional,
             const std::atomic<bool>* stop = nullptr, const std::vector<AlarmRule>& alarms = {});

}  // namespace quorvel
