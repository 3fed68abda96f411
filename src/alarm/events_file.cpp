/*
 * Finds and reads the events file of a recording. ReadEventsFile copies the mapped file, splits it
 * into lines and drops a leading header. It keeps each line whose fields split, whose token names
 * a kind and whose place on the recording's axis PlaceOf can compute. Any other line only raises
 * `skipped`.
 */
#include "alarm/events_file.h"

#include <array>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/utf8_path.h"
#include "recording/mapped_file.h"
#include "recording/part_files.h"
#include "regional/text_encoding.h"

namespace quorvel {
namespace {

// The seven fields of a line, each closed by ";".
bool SplitEventLine(std::string_view line, std::array<std::string_view, 7>& fields) {
    for (std::string_view& field : fields) {
        const size_t end = line.find(';');
        if (end == std::string_view::npos) return false;
        field = line.substr(0, end);
        line.remove_prefix(end + 1);
    }
    // There must be exactly seven fields: "a;b;c;d;e;f;g;" splits, while a missing ';' or anything
    // after the seventh fails.
    return line.empty();
}

std::optional<double> PlaceOf(const std::array<std::string_view, 7>& f,
                              const RecordingSummary& recording) {
    if (recording.axis == RecordingAxis::RecordNumber) {
        uint64_t counter = 0;
        const auto [end, error] = std::from_chars(f[2].data(), f[2].data() + f[2].size(), counter);
        // The counter must be digits only, so "12a" and "-1" both fail.
        if (f[2].empty() || error != std::errc() || end != f[2].data() + f[2].size()) {
            return std::nullopt;
        }
        return static_cast<double>(counter);
    }
    TimeFields time;
    if (!ParseTimeFields(f[1], time)) return std::nullopt;
    // A negative millisecond adds nothing; seconds 3600 with millisecond 250 give 3600.25.
    double x = time.seconds + (time.millisecond >= 0 ? time.millisecond / 1000.0 : 0.0);
    if (recording.axis == RecordingAxis::DateTime) {
        DateFields date;
        if (!ParseDateFields(f[0], date) || !DateFitsOrder(date, recording.dateOrder)) {
            return std::nullopt;
        }
        // With DaysOfDate at 2, this gives 3600.25 + 172800 = 176400.25.
        x += 86400.0 * static_cast<double>(DaysOfDate(date, recording.dateOrder));
    }
    return x;
}

}  // namespace

std::string EventsFileOf(const std::string& recordingPath) {
    const std::optional<PartName> part = ParsePartName(recordingPath);
    // A part file's own name is tried first, so both NAME_1.csv and NAME.csv lead to
    // NAME.events.csv.
    const PartName name = part ? *part : SplitRecordingName(recordingPath);
    return EventsFileName(name.base, name.extension);
}

std::optional<EventKind> EventKindOf(std::string_view token) {
    // Relies on ParamsWritten being the last kind and on every token being different.
    for (int k = 0; k <= static_cast<int>(EventKind::ParamsWritten); ++k) {
        if (token == EventToken(static_cast<EventKind>(k))) return static_cast<EventKind>(k);
    }
    return std::nullopt;
}

EventsFile ReadEventsFile(const std::string& path, const RecordingSummary& recording) {
    EventsFile file;
    std::error_code missing;
    // An error while checking counts as no file, so `found` stays false.
    if (!std::filesystem::exists(Utf8Path(path), missing)) {
        return file;  // a recording made without events, or before there were any
    }
    file.found = true;
    MappedFile mapped;
    if (!mapped.Open(path)) {
        file.error = mapped.Error();
        return file;
    }
    std::string bytes;
    // Another program may cut the file while it is read: what was read stays.
    ReadMappedBytes([&] { bytes.assign(mapped.Bytes()); });
    std::string_view rest = bytes;
    bool first = true;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        // std::exchange clears `first` at the first non-empty line, so only that line can be the
        // header; a header further down is skipped as a bad line.
        if (std::exchange(first, false) && line.starts_with("DATA;GODZINA;")) continue;
        std::array<std::string_view, 7> f;
        std::optional<EventKind> kind;
        std::optional<double> x;
        // The tests run in order and assign `kind` and `x` along the way; the first one that fails
        // counts the line as skipped.
        if (!SplitEventLine(line, f) || !(kind = EventKindOf(f[3])) ||
            !(x = PlaceOf(f, recording))) {
            ++file.skipped;
            continue;
        }
        // The name and the text are converted to UTF-8; the time, counter, value and line are kept
        // as written.
        file.events.push_back({*x, *kind, std::string(f[0]) + " " + std::string(f[1]),
                               std::string(f[2]), Windows1250ToUtf8(f[4]), std::string(f[5]),
                               Windows1250ToUtf8(f[6]), std::string(line)});
    }
    return file;
}

}  // namespace quorvel
