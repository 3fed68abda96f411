/*
 * Writes recording events as lines of the events file. Each line has seven fields, each closed by
 * ';', in the order date, time, counter, token, name, value and text, and ends with CR LF.
 * ReadEventsFile splits lines back by this same layout.
 */
#include "alarm/event_line.h"

#include "regional/number_text.h"
#include "regional/text_encoding.h"

namespace quorvel {

const char* EventToken(EventKind kind) {
    switch (kind) {
        case EventKind::AlarmOn:
            return "alarm-on";
        case EventKind::AlarmOff:
            return "alarm-off";
        case EventKind::Ack:
            return "ack";
        case EventKind::Note:
            return "note";
        case EventKind::RecordStart:
            return "record-start";
        case EventKind::RecordStop:
            return "record-stop";
        case EventKind::PortLost:
            return "port-lost";
        case EventKind::PortBack:
            return "port-back";
        case EventKind::ModuleChanged:
            return "module-changed";
        case EventKind::ParamsWritten:
            return "params-written";
    }
    // Reached only for a value outside the enumeration.
    return "note";
}

std::string EventTimeText(const LocalDateTime& when, const EventLineFormat& format,
                          const RegionalSettings& regional) {
    // These are the same two texts as a line's first two fields, joined the way ReadEventsFile
    // joins them into FileEvent::time.
    return FormatShortDate(when, regional) + ' ' +
           (format.milliseconds ? FormatLongTimeWithMilliseconds(when, regional)
                                : FormatLongTime(when, regional));
}

std::string EventValueText(const RecordingEvent& event, const EventLineFormat& format,
                           const RegionalSettings& regional) {
    // Empty when the event has no value, the same as the value field of its line.
    return event.value ? FormatFixed(*event.value, format.decimals, regional) : std::string();
}

std::string FormatEventLine(const RecordingEvent& e, const EventLineFormat& format,
                            const RegionalSettings& regional) {
    std::string text = Utf8ToWindows1250(e.text);
    // Replaced after the conversion: ';', CR and LF are single bytes in Windows-1250, so "a;b"
    // becomes "a,b" and a text cannot add fields or lines.
    for (char& c : text) {
        if (c == ';') c = ',';
        if (c == '\r' || c == '\n') c = ' ';
    }
    std::string name = Utf8ToWindows1250(e.name);
    std::string line = FormatShortDate(e.when, regional);
    line += ';';
    line += format.milliseconds ? FormatLongTimeWithMilliseconds(e.when, regional)
                                : FormatLongTime(e.when, regional);
    line += ';';
    // Without a counter the field stays empty, and on a number axis such an event is skipped when
    // it is read back.
    if (e.counter) line += std::to_string(*e.counter);
    line += ';';
    line += EventToken(e.kind);
    line += ';';
    line += name;
    line += ';';
    line += EventValueText(e, format, regional);
    line += ';';
    line += text;
    line += ";\r\n";
    return line;
}

std::string EventsFileName(const std::string& baseName, const std::string& extension) {
    // ("log", ".txt") gives "log.events.txt"; an empty extension gives "log.events.csv".
    return baseName + ".events" + (extension.empty() ? std::string(".csv") : extension);
}

}  // namespace quorvel
