#pragma once

#include <atomic>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "alarm/alarm_rule.h"
#include "recording/recording_reader.h"
#include "recording/span_time.h"
#include "regional/regional_settings.h"

namespace quorvel {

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
