/*
 * Reads a recording's part files through ReadRecording and prints one of three things: the whole
 * recording's figures from the reader's summary, the figures of a span taken from a TrendStore of
 * the points, or alarm episodes replayed over those stored points. RunStats picks the sink. Points
 * are stored only when a span or alarms need them; otherwise a sink that keeps only figures is
 * used. Each failed read status maps to its exit code before anything is written to standard
 * output. Alarms take precedence over a span.
 */
#include "cli/stats_command.h"

#include <cmath>
#include <ostream>

#include "alarm/alarm_evaluator.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "link/measurement_set.h"
#include "recording/part_files.h"
#include "recording/recording_reader.h"
#include "regional/date_time_text.h"
#include "regional/number_text.h"
#include "trend/span_stats.h"
#include "trend/trend_store_sink.h"

namespace quorvel {
namespace {

// The figures of the records in [from, to], taken from the viewer's store as the viewer
// takes them.
int PrintSpan(const TrendStore& store, const RecordingSummary& s, const SpanTime& from,
              const SpanTime& to, std::ostream& out, std::ostream& err,
              const RegionalSettings& regional) {
    // from is resolved against the first record's X, and to against the resolved start rather than
    // the first record.
    const std::optional<double> start = from.Resolve(s.axis, s.firstX, regional);
    const std::optional<double> end = start ? to.Resolve(s.axis, *start, regional) : std::nullopt;
    // Either end failing to resolve is blamed on the wrong kind of text for the axis: record
    // numbers when the recording has none of its own times, times otherwise.
    if (!end) {
        err << "quorvel-cli: the recording has "
            << (s.axis == RecordingAxis::RecordNumber ? "no times: give record numbers"
                                                      : "times: give times, not numbers")
            << '\n';
        return kExitUsage;
    }
    const SpanStats span = StatsOfSpan(store, *start, *end);
    // records counts the span's points, while skipped is the count for the whole recording, taken
    // from the summary.
    out << "records=" << span.Points() << " skipped=" << s.skipped << '\n';
    // span.end is one past the last point, so end - 1 is the span's last record; an empty span
    // prints both ends empty.
    out << "from=" << (span.Points() ? RecordingPointText(store.X(span.begin), s, regional) : "")
        << " to=" << (span.Points() ? RecordingPointText(store.X(span.end - 1), s, regional) : "")
        << '\n';
    // Four value columns, indexed alike in span.lines, s.columns and kChannelKeys.
    for (size_t k = 0; k < 4; ++k) {
        const TrendStore::LineStats& c = span.lines[k];
        const int decimals = s.columns[k].decimals;
        out << kChannelKeys[k] << " count=" << c.count;
        if (c.count > 0) {
            out << " min=" << FormatFixed(c.min, decimals, regional)
                << " min_at=" << RecordingPointText(store.X(c.minAt), s, regional)
                << " max=" << FormatFixed(c.max, decimals, regional)
                << " max_at=" << RecordingPointText(store.X(c.maxAt), s, regional)
                << " mean=" << FormatFixed(c.mean, 6, regional)
                << " std=" << FormatFixed(c.StandardDeviation(), 6, regional);
        }
        // A column the file holds: its points without a number were "NAN", "INF" or "---".
        const uint64_t nonFinite = s.columns[k].Present() ? span.Points() - c.count : 0;
        // For example, 120 points with 117 counted prints nonfinite=3; a column the file lacks
        // prints nothing.
        if (nonFinite > 0) out << " nonfinite=" << nonFinite;
        out << '\n';
    }
    return kExitOk;
}

}  // namespace

// Each rule's episodes over the records, as the alarms came or would have come live: one line
// each, then the rule's total time in alarm.
//   alarm NAME from=<date> <time> to=<date> <time> seconds=S extreme=X
//   alarm NAME episodes=N seconds=S
// An episode still on at the last record ends there, with "to=" empty.
int PrintAlarms(const TrendStore& store, const RecordingSummary& s,
                const std::vector<AlarmRule>& rules, std::ostream& out, std::ostream& err,
                const RegionalSettings& regional) {
    // Episode lengths are differences of X values printed as seconds, so a recording numbered only
    // by records is refused.
    if (s.axis == RecordingAxis::RecordNumber) {
        err << "quorvel-cli: alarms are timed by the records' times, and this recording has none\n";
        return kExitUnreadable;
    }
    // begin is the X at which the alarm came on; extreme starts as NaN and follows the rule's
    // channel while the episode is open.
    struct Episode {
        double begin = 0;
        float extreme = NAN;
    };
    AlarmEvaluator evaluator(rules);
    // One slot per rule: open holds the running episode, while episodes and seconds hold the
    // totals printed at the end.
    std::vector<std::optional<Episode>> open(rules.size());
    std::vector<uint64_t> episodes(rules.size());
    std::vector<double> seconds(rules.size());
    const int secondDecimals = s.milliseconds ? 3 : 0;
    // close prints an episode and adds it to its rule's totals. With no end, the last record's X
    // gives the length and to= stays empty: begin 100, last 160 gives seconds=60.
    const auto close = [&](size_t r, std::optional<double> end, double last) {
        const Episode& e = *open[r];
        const double lasted = (end ? *end : last) - e.begin;
        out << "alarm " << rules[r].name << " from=" << RecordingPointText(e.begin, s, regional)
            << " to=" << (end ? RecordingPointText(*end, s, regional) : "")
            << " seconds=" << FormatFixed(lasted, secondDecimals, regional);
        // A NaN extreme means the channel had no number while the episode was open, or the rule is
        // a silence rule, so extreme= is left out.
        if (!std::isnan(e.extreme)) {
            out << " extreme="
                << FormatFixed(e.extreme, s.columns[static_cast<size_t>(rules[r].channel)].decimals,
                               regional);
        }
        out << '\n';
        ++episodes[r];
        seconds[r] += lasted;
        open[r].reset();
    };
    std::vector<AlarmChange> changes;
    for (size_t i = 0; i < store.Size(); ++i) {
        const double x = store.X(i);
        changes.clear();
        // Each record's X serves as both the time and the clock, so the evaluator's timing follows
        // the recording and not the wall clock.
        evaluator.Measured(x, x, {store.Y(0, i), store.Y(1, i), store.Y(2, i), store.Y(3, i)},
                           changes);
        for (const AlarmChange& c : changes) {
            if (c.on) {
                // Coming on starts a fresh episode in the slot; going off closes an episode only
                // if one is open.
                open[c.rule] = Episode{c.time};
            } else if (open[c.rule]) {
                close(c.rule, c.time, x);
            }
        }
        // After record i's changes, each open episode takes that record's value into its extreme:
        // the highest for Above, the lowest for other kinds. Silence rules are skipped.
        for (size_t r = 0; r < rules.size(); ++r) {
            const AlarmRule& rule = rules[r];
            if (!open[r] || rule.kind == AlarmRule::Kind::Silence) continue;
            const float v = store.Y(rule.channel, i);
            float& extreme = open[r]->extreme;
            if (std::isnan(v)) continue;
            const bool up = rule.kind == AlarmRule::Kind::Above;
            if (std::isnan(extreme) || (up ? v > extreme : v < extreme)) extreme = v;
        }
    }
    // The last record's X ends every episode still open when the records run out.
    const double last = store.Size() > 0 ? store.X(store.Size() - 1) : 0;
    for (size_t r = 0; r < rules.size(); ++r) {
        if (open[r]) close(r, std::nullopt, last);
    }
    // Totals are printed for every rule, including those with no episode (episodes=0).
    for (size_t r = 0; r < rules.size(); ++r) {
        out << "alarm " << rules[r].name << " episodes=" << episodes[r]
            << " seconds=" << FormatFixed(seconds[r], secondDecimals, regional) << '\n';
    }
    return kExitOk;
}

int RunStats(const std::vector<std::string>& files, const std::string& from, const std::string& to,
             std::ostream& out, std::ostream& err, const RegionalSettings& regional,
             const std::atomic<bool>* stop, const std::vector<AlarmRule>& alarms) {
    // A span exists only when both texts parse; one parsed alone counts as no span.
    const std::optional<SpanTime> spanFrom = SpanTime::Parse(from);
    const std::optional<SpanTime> spanTo = SpanTime::Parse(to);
    const bool span = spanFrom && spanTo;
    const bool points = span || !alarms.empty();
    // A span's figures come from the points; the whole recording's need none kept.
    FiguresOnlySink noPoints;
    TrendStore store;
    std::vector<size_t> breaks;
    TrendStoreSink pointSink(store, breaks);
    ReadOptions options;
    options.regional = regional;
    options.cancel = stop;
    const ReadResult result = ReadRecording(
        InPartOrder(files), points ? static_cast<RecordingSink&>(pointSink) : noPoints, options);
    if (result.status == ReadResult::Status::CannotOpen) {
        err << "quorvel-cli: " << result.file << ": cannot read: " << result.error << '\n';
        return kExitUnreadable;
    }
    if (result.status == ReadResult::Status::FileChanged) {
        err << "quorvel-cli: " << result.file
            << ": the file changed while it was read (another program shortened it); read it "
               "again\n";
        return kExitUnreadable;
    }
    if (result.status == ReadResult::Status::Cancelled) {
        err << "quorvel-cli: stats stopped before the end of the recording\n";
        return kExitStopped;
    }
    // Any status other than Read that is not handled above is reported as a file that is not a
    // recording.
    if (result.status != ReadResult::Status::Read) {
        err << "quorvel-cli: " << result.file
            << ": not a recording (its first line is neither the header "
               "DATA;GODZINA;LICZNIK;... nor a record)\n";
        return kExitUnreadable;
    }
    if (!alarms.empty()) return PrintAlarms(store, result.summary, alarms, out, err, regional);
    if (span) return PrintSpan(store, result.summary, *spanFrom, *spanTo, out, err, regional);
    const RecordingSummary& s = result.summary;
    // Whole-recording figures come only from the summary; nonfinite here is the reader's own count
    // per column.
    out << "records=" << s.records << " skipped=" << s.skipped << '\n';
    out << "from=" << (s.records ? RecordingPointText(s.firstX, s, regional) : "")
        << " to=" << (s.records ? RecordingPointText(s.lastX, s, regional) : "") << '\n';
    for (size_t k = 0; k < 4; ++k) {
        const ColumnStats& c = s.columns[k];
        out << kChannelKeys[k] << " count=" << c.count;
        if (c.count > 0) {
            out << " min=" << FormatFixed(c.min, c.decimals, regional)
                << " max=" << FormatFixed(c.max, c.decimals, regional)
                << " mean=" << FormatFixed(c.mean, 6, regional)
                << " std=" << FormatFixed(c.StandardDeviation(), 6, regional);
        }
        if (c.nonFinite > 0) out << " nonfinite=" << c.nonFinite;
        out << '\n';
    }
    return kExitOk;
}

int StatsCommand(CliSession& s, const CliOptions& o) {
    // The session's stop flag becomes the read's cancel flag.
    return RunStats(o.files, o.from, o.to, s.out, s.err, s.Regional(), &s.StopFlag(), o.alarms);
}

}  // namespace quorvel
