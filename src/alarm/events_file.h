#pragma once

// The events file beside a recording, read back: where it lies for a recording (or any of its
// part files), and its events on the recording's axis, for the viewer's flags and list.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "alarm/event_line.h"
#include "recording/recording_reader.h"

namespace quorvel {

// NAME.events.csv for NAME.csv and for its parts NAME_0.csv, NAME_1.csv...
std::string EventsFileOf(const std::string& recordingPath);

// The kind a token names ("alarm-on"...), if it is one.
std::optional<EventKind> EventKindOf(std::string_view token);

struct FileEvent {
    double x = 0;  // on the recording's axis, as its records' x
    EventKind kind = EventKind::Note;
    std::string time;  // the date and time as written, joined by a space
    std::string counter;
    std::string name;
    std::string value;
    std::string text;  // UTF-8
    std::string line;  // as it stands in the file, without its line end
};

struct EventsFile {
    bool found = false;  // there is a file
    std::string error;   // why it could not be read, when it is there
    std::vector<FileEvent> events;
    uint64_t skipped = 0;  // lines that are no event (torn by a crash, changed by hand)
};

// The events of the file at `path`, read with the recording's date order onto its axis (by
// the counter on a number axis; an event without one has no place there and is skipped).
EventsFile ReadEventsFile(const std::string& path, const RecordingSummary& recording);

}  // namespace quorvel
