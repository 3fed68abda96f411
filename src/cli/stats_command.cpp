#include "cli/stats_command.h"

#include <ostream>

#include "cli/exit_codes.h"
#include "recording/part_files.h"
#include "recording/recording_reader.h"
#include "regional/date_time_text.h"
#include "regional/number_text.h"

namespace quorvel {
namespace {

// The figures need no points kept.
class NoPoints final : public RecordingSink {
  public:
    void Append(double, const std::array<float, 4>&) override {}
    void Break() override {}
    void Shift(size_t, size_t, double) override {}
};

std::string PointText(double x, const RecordingSummary& summary, const RegionalSettings& regional) {
    if (summary.axis == RecordingAxis::RecordNumber) return FormatFixed(x, 0, regional);
    const LocalDateTime when = FromLocalSeconds(x);
    const std::string time = summary.milliseconds ? FormatLongTimeWithMilliseconds(when, regional)
                                                  : FormatLongTime(when, regional);
    if (summary.axis == RecordingAxis::TimeOfDay) return time;
    return FormatShortDate(when, regional) + " " + time;
}

}  // namespace

int RunStats(const std::vector<std::string>& files, std::ostream& out, std::ostream& err,
             const RegionalSettings& regional) {
    NoPoints sink;
    ReadOptions options;
    options.regional = regional;
    const ReadResult result = ReadRecording(InPartOrder(files), sink, options);
    if (result.status == ReadResult::Status::CannotOpen) {
        err << "quorvel-cli: " << result.file << ": cannot read: " << result.error << '\n';
        return kExitUnreadable;
    }
    if (result.status != ReadResult::Status::Read) {
        err << "quorvel-cli: " << result.file
            << ": not a recording (its first line is neither the header "
               "DATA;GODZINA;LICZNIK;... nor a record)\n";
        return kExitUnreadable;
    }
    const RecordingSummary& s = result.summary;
    out << "records=" << s.records << " skipped=" << s.skipped << '\n';
    out << "from=" << (s.records ? PointText(s.firstX, s, regional) : "")
        << " to=" << (s.records ? PointText(s.lastX, s, regional) : "") << '\n';
    const char* const names[4] = {"in1", "in2", "fx1", "fx2"};
    for (size_t k = 0; k < 4; ++k) {
        const ColumnStats& c = s.columns[k];
        out << names[k] << " count=" << c.count;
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

}  // namespace quorvel
