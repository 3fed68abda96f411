/*
 * Turns a typed moment into a recording's x, and an x back into text.
 */
#include "recording/span_time.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "regional/date_time_text.h"
#include "regional/number_text.h"

namespace quorvel {
namespace {

// The first order in which the date is a real day: the one its form says, then the user's.
std::optional<DateOrder> OrderOf(const DateFields& date, const RegionalSettings& regional) {
    std::vector<DateOrder> orders;
    if (date.firstDigits == 4) orders.push_back(DateOrder::YearMonthDay);
    // When the user's short date format has no month letter, month is npos and DayMonthYear comes
    // first.
    const size_t month = regional.shortDateFormat.find_first_of("mM");
    const size_t day = regional.shortDateFormat.find_first_of("dD");
    orders.push_back(month < day ? DateOrder::MonthDayYear : DateOrder::DayMonthYear);
    orders.push_back(DateOrder::DayMonthYear);
    orders.push_back(DateOrder::MonthDayYear);
    // Example: "05.06.2014" with a user format of "MM/dd/yyyy" fits MonthDayYear first, so it
    // reads as the 6th of May.
    for (DateOrder order : orders) {
        if (DateFitsOrder(date, order)) return order;
    }
    return std::nullopt;
}

}  // namespace

std::string RecordingPointText(double x, const RecordingSummary& summary,
                               const RegionalSettings& regional) {
    if (summary.axis == RecordingAxis::RecordNumber) return FormatFixed(x, 0, regional);
    const LocalDateTime when = FromLocalSeconds(x);
    const std::string time = summary.milliseconds ? FormatLongTimeWithMilliseconds(when, regional)
                                                  : FormatLongTime(when, regional);
    if (summary.axis == RecordingAxis::TimeOfDay) return time;
    return FormatShortDate(when, regional) + " " + time;
}

std::optional<SpanTime> SpanTime::Parse(const std::string& text) {
    SpanTime span;
    const size_t blank = text.find(' ');
    // Only the text after the first blank must be a time; without a blank, the whole text is tried
    // as one.
    const std::string timeText = blank == std::string::npos ? text : text.substr(blank + 1);
    TimeFields time;
    if (ParseTimeFields(timeText, time)) {
        span.time = time;
        if (blank == std::string::npos) return span;
        DateFields date;
        // A date that cannot be read makes the whole text unreadable, with no retry as a number.
        if (!ParseDateFields(text.substr(0, blank), date)) return std::nullopt;
        span.date = date;
        return span;
    }
    char* end = nullptr;
    span.number = std::strtod(text.c_str(), &end);
    // Rejects empty text, trailing characters such as a blank, and inf or nan.
    if (text.empty() || *end != '\0' || !std::isfinite(span.number)) return std::nullopt;
    return span;
}

std::optional<double> SpanTime::Resolve(RecordingAxis axis, double after,
                                        const RegionalSettings& regional) const {
    // A time is needed exactly when the axis is not the record number.
    if ((axis == RecordingAxis::RecordNumber) != !time) return std::nullopt;
    if (!time) return number;
    const double ofDay = time->seconds + std::max(0, time->millisecond) / 1000.0;
    if (date) {
        const std::optional<DateOrder> order = OrderOf(*date, regional);
        if (!order || axis != RecordingAxis::DateTime) return std::nullopt;
        return static_cast<double>(DaysOfDate(*date, *order)) * 86400 + ofDay;
    }
    // Example: after = 90000 (01:00 on day 1) and a time of 00:30 give 86400 + 1800 = 88200, which
    // is before after, so the result is 174600.
    double x = std::floor(after / 86400) * 86400 + ofDay;
    if (x < after) x += 86400;
    return x;
}

}  // namespace quorvel
