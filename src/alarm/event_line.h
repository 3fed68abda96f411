#pragma once

// The events of a recording: what happened beside the measurements (alarms, notes, the
// recording and the port), one line each in the events file beside the recording.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "regional/date_time_text.h"
#include "regional/regional_settings.h"

namespace quorvel {

// ParamsWritten last: the kinds are counted up to it.
enum class EventKind {
    AlarmOn,
    AlarmOff,
    Ack,
    Note,
    RecordStart,
    RecordStop,
    PortLost,
    PortBack,
    ModuleChanged,
    ParamsWritten,
};

// The fixed token of a kind, the same in every language: "alarm-on", "note", ...
const char* EventToken(EventKind kind);

// The events file's header, Windows-1250 ("Ś" is 0x8C, "Ć" 0xC6).
inline constexpr std::string_view kEventsHeader =
    "DATA;GODZINA;LICZNIK;ZDARZENIE;NAZWA;WARTO\x8C\xC6;OPIS;\r\n";

struct RecordingEvent {
    EventKind kind = EventKind::Note;
    LocalDateTime when;
    std::optional<uint32_t> counter;  // of the measurement that caused it
    std::string name;                 // the alarm's rule
    std::optional<double> value;      // the rule's channel in that measurement
    std::string text;                 // what a person reads, UTF-8
};

// How the recording writes its times and values.
struct EventLineFormat {
    bool milliseconds = false;
    int decimals = 2;
};

// The date and the time of an event as the recording writes them, joined by a space; its value
// as the recording writes it, or empty.
std::string EventTimeText(const LocalDateTime& when, const EventLineFormat& format,
                          const RegionalSettings& regional);
std::string EventValueText(const RecordingEvent& event, const EventLineFormat& format,
                           const RegionalSettings& regional);

// The event's line: the date and time as the recording writes them, the counter, the token,
// the name, the value, the text in Windows-1250 with its semicolons and line breaks made
// commas and blanks, so that a text never breaks the line.
std::string FormatEventLine(const RecordingEvent& event, const EventLineFormat& format,
                            const RegionalSettings& regional);

// "NAME.events.csv" for a recording "NAME.csv" (all its parts), given as the recorder splits
// its file name: "NAME" and ".csv".
std::string EventsFileName(const std::string& baseName, const std::string& extension);

}  // namespace quorvel
