/*
 * Turns broken-down local clock readings into a plain seconds count and back, finds the system's
 * UTC offset for a reading, reads the system clock, and renders readings through date-time
 * pictures. LocalSeconds and FromLocalSeconds treat the fields as if they were UTC, so no time
 * zone enters them; UtcOffsetMinutes is where the system's zone rules come in. FormatDateTime
 * walks a picture in runs of one case-blind letter, and FormatLongTimeWithMilliseconds only edits
 * the regional long-time picture before passing it on.
 */
#include "regional/date_time_text.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace quorvel {
namespace {

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Zero-pads to at least `width` digits and never cuts: 7 at width 2 is "07", 2024 at width 2 stays
// "2024".
void AppendNumber(std::string& out, int value, size_t width) {
    std::string digits = std::to_string(value);
    if (digits.size() < width) out.append(width - digits.size(), '0');
    out += digits;
}

// True when a t lies outside quoted text, which makes every h field of the picture 12-hour; a
// quote ends only at the next mark of the same kind.
bool HasAmPm(std::string_view picture) {
    char quote = 0;
    for (char c : picture) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (Lower(c) == 't') {
            return true;
        }
    }
    return false;
}

}  // namespace

// Civil days since 1970-01-01 come from std::chrono with no zone: 1970-01-02 00:00:01.500 gives
// 86400 + 1 + 0.5 = 86401.5 s.
double LocalSeconds(const LocalDateTime& w) {
    using namespace std::chrono;
    const sys_days day = year_month_day(year(w.year), month(static_cast<unsigned>(w.month)),
                                        std::chrono::day(static_cast<unsigned>(w.day)));
    const double days = static_cast<double>(day.time_since_epoch().count());
    return days * 86400.0 + w.hour * 3600.0 + w.minute * 60.0 + w.second + w.millisecond / 1000.0;
}

// Flooring both the seconds and the day count keeps times before 1970 right: -0.5 gives day -1 and
// 86399 s into it, so 1969-12-31 23:59:59.500.
LocalDateTime FromLocalSeconds(double seconds) {
    using namespace std::chrono;
    const double whole = std::floor(seconds);
    const auto days = static_cast<int64_t>(std::floor(whole / 86400.0));
    const auto inDay = static_cast<int64_t>(whole - static_cast<double>(days) * 86400.0);
    const year_month_day date{sys_days{std::chrono::days{days}}};
    // A fraction that rounds to 1000 ms, such as 0.9996 s, is held at 999 below, so the second
    // never has to carry.
    const auto millis = static_cast<int>(std::lround((seconds - whole) * 1000.0));
    return LocalDateTime{static_cast<int>(date.year()),
                         static_cast<int>(unsigned(date.month())),
                         static_cast<int>(unsigned(date.day())),
                         static_cast<int>(inDay / 3600),
                         static_cast<int>(inDay / 60 % 60),
                         static_cast<int>(inDay % 60),
                         millis > 999 ? 999 : millis};
}

// The reading taken as UTC lies ahead of the true instant that mktime finds for it by the offset:
// 12:00 in a Polish winter is 11:00 UTC, 3600 s apart, so +60. Returns 0 when mktime cannot place
// the time.
int UtcOffsetMinutes(const LocalDateTime& when) {
    std::tm local{};
    local.tm_year = when.year - 1900;
    local.tm_mon = when.month - 1;
    local.tm_mday = when.day;
    local.tm_hour = when.hour;
    local.tm_min = when.minute;
    local.tm_sec = when.second;
    local.tm_isdst = -1;  // the system knows whether summer time holds then
    const std::time_t utc = std::mktime(&local);
    if (utc == static_cast<std::time_t>(-1)) return 0;
    LocalDateTime whole = when;
    whole.millisecond = 0;
    return static_cast<int>(std::lround((LocalSeconds(whole) - static_cast<double>(utc)) / 60));
}

// A function-local static: built once on first use, even when several threads reach it together.
const SystemClock& SystemClock::Shared() {
    static const SystemClock clock;
    return clock;
}

LocalDateTime SystemClock::Now() const {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // Breaking the time down is the costly part and changes once a second.
    thread_local std::time_t cachedSeconds = -1;
    thread_local std::tm local{};
    // The cache is per thread, so threads never share it; the -1 start makes each thread's first
    // call break the time down.
    if (seconds != cachedSeconds) {
#ifdef _WIN32
        localtime_s(&local, &seconds);
#else
        localtime_r(&seconds, &local);
#endif
        cachedSeconds = seconds;
    }
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return LocalDateTime{local.tm_year + 1900,    local.tm_mon + 1, local.tm_mday,
                         local.tm_hour,           local.tm_min,     local.tm_sec,
                         static_cast<int>(millis)};
}

std::string FormatDateTime(std::string_view picture, const LocalDateTime& when,
                           const RegionalSettings& regional) {
    const bool twelveHour = HasAmPm(picture);
    std::string out;
    bool afterHour = false;  // an m field right after an hour field means minutes
    size_t i = 0;
    while (i < picture.size()) {
        const char c = picture[i];
        const char letter = Lower(c);
        // Each character, quote marks too, is measured as a run of one case-blind letter; "mmm" is
        // one m field printed two wide.
        size_t run = 1;
        while (i + run < picture.size() && Lower(picture[i + run]) == letter) ++run;
        // Quoted text is copied up to the matching mark; an unclosed quote copies the rest of the
        // picture.
        if (c == '\'' || c == '"') {
            const size_t end = picture.find(c, i + 1);
            const size_t stop = end == std::string_view::npos ? picture.size() : end;
            out.append(picture.substr(i + 1, stop - i - 1));
            i = stop == picture.size() ? stop : stop + 1;
            continue;
        }
        switch (letter) {
            case 'y':
                if (run <= 2)
                    AppendNumber(out, when.year % 100, 2);
                else
                    AppendNumber(out, when.year, 4);
                afterHour = false;
                break;
            case 'd':
                AppendNumber(out, when.day, run >= 2 ? 2 : 1);
                afterHour = false;
                break;
            case 'm':
                // Only hour fields set afterHour, and separators, copied characters, quoted text
                // and t leave it as it was, so in "hh:mm" mm is minutes and in "mm/dd" it is the
                // month.
                AppendNumber(out, afterHour ? when.minute : when.month, run >= 2 ? 2 : 1);
                afterHour = false;
                break;
            case 'n':
                AppendNumber(out, when.minute, run >= 2 ? 2 : 1);
                afterHour = false;
                break;
            case 'h': {
                int hour = when.hour;
                if (twelveHour) hour = hour % 12 == 0 ? 12 : hour % 12;
                AppendNumber(out, hour, run >= 2 ? 2 : 1);
                afterHour = true;
                break;
            }
            case 's':
                AppendNumber(out, when.second, run >= 2 ? 2 : 1);
                afterHour = false;
                break;
            case 'z':
                AppendNumber(out, when.millisecond, run >= 2 ? 3 : 1);
                afterHour = false;
                break;
            case 't':
                out += when.hour < 12 ? "A" : "P";
                if (run >= 2) out += 'M';
                break;
            case '/':
                for (size_t k = 0; k < run; ++k) out += regional.dateSeparator;
                break;
            case ':':
                for (size_t k = 0; k < run; ++k) out += regional.timeSeparator;
                break;
            default:
                out.append(picture.substr(i, run));
                break;
        }
        i += run;
    }
    return out;
}

std::string FormatLongTimeWithMilliseconds(const LocalDateTime& when,
                                           const RegionalSettings& regional) {
    std::string picture = regional.longTimeFormat;
    // After the last run of seconds outside quoted text; at the end when there is none.
    size_t after = picture.size();
    char quote = 0;
    for (size_t i = 0; i < picture.size(); ++i) {
        const char c = picture[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (Lower(c) == 's') {
            after = i + 1;
        }
    }
    // The decimal separator goes in quoted, so a "." or "," is copied and not read as a field; a
    // separator holding a double quote would break that quoting, so ".zzz" is used then.
    // "HH:mm:ss" with "," gives 08:05:59,123.
    std::string fraction = "\"" + regional.decimalSeparator + "\"zzz";
    if (regional.decimalSeparator.find('"') != std::string::npos) fraction = ".zzz";
    picture.insert(after, fraction);
    return FormatDateTime(picture, when, regional);
}

}  // namespace quorvel
