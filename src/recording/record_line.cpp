/*
 * Reads the text of recording lines: it recognises the header, splits a semicolon-separated line
 * into date, time, counter and four value columns, and parses each column. A date's digits are
 * read without deciding their order; DateFitsOrder and DaysOfDate then test or convert them under
 * one order, so a caller can settle the order from many dates. Times become seconds of the day
 * plus an optional millisecond, and ParseUnusualValue reads the value forms a faster path leaves
 * behind.
 */
#include "recording/record_line.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>

namespace quorvel {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads 1 to `most` digits at `i`.
bool ReadDigits(std::string_view text, size_t& i, int most, int& value, int& count) {
    // Reset first, so a failed read leaves zero; reading stops after `most` digits, so with most 4
    // the text 12345 reads 1234 and leaves i at the 5.
    value = 0;
    count = 0;
    while (i < text.size() && IsDigit(text[i]) && count < most) {
        value = value * 10 + (text[i] - '0');
        ++i;
        ++count;
    }
    return count > 0;
}

// Only `a` is folded to upper case, so `b` must already be upper-case ASCII.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = (a[i] >= 'a' && a[i] <= 'z') ? static_cast<char>(a[i] - 32) : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

}  // namespace

bool IsHeaderLine(std::string_view line) {
    static constexpr std::string_view kWindows1250 =
        "DATA;GODZINA;LICZNIK;WEJ\x8C"
        "CIE 1;WEJ\x8C"
        "CIE 2;FUNKCJA 1;FUNKCJA 2;";
    static constexpr std::string_view kUtf8 =
        "DATA;GODZINA;LICZNIK;WEJ\xC5\x9A"
        "CIE 1;WEJ\xC5\x9A"
        "CIE 2;FUNKCJA 1;FUNKCJA 2;";
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // A leading byte order mark is dropped; the rest must match whole, so a line still ending in
    // '\r' or '\n' is not a header.
    if (line.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        line.remove_prefix(kByteOrderMark.size());
    }
    return line == kWindows1250 || line == kUtf8;
}

// Accepts only text holding exactly one record: next must reach the end, so an inner '\n' fails,
// and a trailing '\r', which SplitRecordLineAt allows, is refused here.
bool SplitRecordLine(std::string_view line, RecordFields& fields) {
    const char* next = nullptr;
    const char* const end = line.data() + line.size();
    return SplitRecordLineAt(line.data(), end, fields, next) && next == end &&
           (line.empty() || line.back() != '\r');
}

bool SplitRecordLineAt(const char* p, const char* end, RecordFields& fields, const char*& next) {
    std::string_view* const columns[7] = {&fields.date,      &fields.time,      &fields.counter,
                                          &fields.values[0], &fields.values[1], &fields.values[2],
                                          &fields.values[3]};
    // One pass over the line: its columns are short, a search per column costs more, and
    // the line's end is found on the way.
    size_t column = 0;
    // An eighth ';' only sets tooMany: scanning goes on so that next still lands after the line
    // end. A line d;t;c;1;2;3;4; fills all seven columns and ends with start equal to p.
    bool tooMany = false;
    const char* start = p;
    for (; p < end && *p != '\n'; ++p) {
        if (*p != ';') continue;
        if (column == 7) {
            tooMany = true;
        } else {
            *columns[column++] = std::string_view(start, static_cast<size_t>(p - start));
        }
        start = p + 1;
    }
    // Past the '\n', or at end when the text has none, so the caller steps straight to the next
    // record.
    next = p < end ? p + 1 : end;
    // Nothing but an optional '\r' may follow the seventh semicolon; text after it fails the line.
    const bool closed = start == p || (start + 1 == p && *start == '\r');
    return column == 7 && !tooMany && closed;
}

// First and third fields take up to four digits, the middle one or two; the separator is any
// non-digit and must repeat, and nothing may follow.
bool ParseDateFields(std::string_view text, DateFields& date) {
    size_t i = 0;
    int digits = 0;
    if (!ReadDigits(text, i, 4, date.first, date.firstDigits)) return false;
    if (i >= text.size() || IsDigit(text[i])) return false;
    date.separator = text[i++];
    if (!ReadDigits(text, i, 2, date.second, digits)) return false;
    if (i >= text.size() || text[i] != date.separator) return false;
    ++i;
    if (!ReadDigits(text, i, 4, date.third, date.thirdDigits)) return false;
    return i == text.size();
}

// Year-first needs four leading digits, day- or month-first at most two; ymd.ok() then rejects
// days past the month's end, leap years included.
bool DateFitsOrder(const DateFields& d, DateOrder order) {
    int year = 0, month = 0, day = 0;
    switch (order) {
        case DateOrder::YearMonthDay:
            if (d.firstDigits < 4) return false;
            year = d.first, month = d.second, day = d.third;
            break;
        case DateOrder::DayMonthYear:
            if (d.firstDigits > 2) return false;
            year = d.third, month = d.second, day = d.first;
            break;
        case DateOrder::MonthDayYear:
            if (d.firstDigits > 2) return false;
            year = d.third, month = d.first, day = d.second;
            break;
    }
    using namespace std::chrono;
    const year_month_day ymd{std::chrono::year(year), std::chrono::month(unsigned(month)),
                             std::chrono::day(unsigned(day))};
    return month >= 1 && month <= 12 && day >= 1 && ymd.ok();
}

int64_t DaysOfDate(const DateFields& d, DateOrder order) {
    int year = d.third, month = d.second, day = d.first;
    if (order == DateOrder::YearMonthDay) {
        year = d.first;
        day = d.third;
    } else if (order == DateOrder::MonthDayYear) {
        month = d.first;
        day = d.second;
    }
    // Only a third field of one or two digits gets 2000 added, and only for the orders whose year
    // comes last; the result counts days from the sys_days epoch.
    if (order != DateOrder::YearMonthDay && d.thirdDigits <= 2) year += 2000;
    using namespace std::chrono;
    const sys_days days =
        year_month_day(std::chrono::year(year), std::chrono::month(unsigned(month)),
                       std::chrono::day(unsigned(day)));
    return days.time_since_epoch().count();
}

bool ParseTimeFields(std::string_view text, TimeFields& time) {
    size_t i = 0;
    int hour = 0, minute = 0, second = 0, digits = 0;
    if (!ReadDigits(text, i, 2, hour, digits)) return false;
    if (i >= text.size() || IsDigit(text[i])) return false;
    const char separator = text[i++];
    // Hours take one or two digits, minutes and seconds exactly two, with the same separator
    // twice.
    if (!ReadDigits(text, i, 2, minute, digits) || digits != 2) return false;
    if (i >= text.size() || text[i] != separator) return false;
    ++i;
    if (!ReadDigits(text, i, 2, second, digits) || digits != 2) return false;
    time.millisecond = -1;
    if (i + 1 < text.size() && (text[i] == ',' || text[i] == '.') && IsDigit(text[i + 1])) {
        ++i;
        int fraction = 0;
        if (!ReadDigits(text, i, 3, fraction, digits)) return false;
        while (digits < 3) fraction *= 10, ++digits;
        time.millisecond = fraction;
    }
    while (i < text.size() && text[i] == ' ') ++i;
    const std::string_view suffix = text.substr(i);
    if (!suffix.empty()) {
        const bool am = EqualsIgnoringCase(suffix, "AM") || EqualsIgnoringCase(suffix, "A");
        const bool pm = EqualsIgnoringCase(suffix, "PM") || EqualsIgnoringCase(suffix, "P");
        if ((!am && !pm) || hour < 1 || hour > 12) return false;
        // 12 AM becomes 0, 12 PM stays 12, 1 PM becomes 13.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (hour > 23 || minute > 59 || second > 59) return false;
    time.seconds = hour * 3600 + minute * 60 + second;
    return true;
}

ValueField ParseUnusualValue(std::string_view text) {
    ValueField field;
    if (text.empty()) return field;
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    if (text == "NAN" || text == "-NAN" || text == "---") {
        field.kind = ValueField::Kind::NotFinite;
        // Only -NAN gets a negative NaN: --- starts with '-' but its second character is not 'N'.
        field.value = text[0] == '-' && text[1] == 'N' ? -kNaN : kNaN;
        return field;
    }
    if (text == "INF" || text == "-INF") {
        field.kind = ValueField::Kind::NotFinite;
        field.value = text[0] == '-' ? -kInfinity : kInfinity;
        return field;
    }
    field.kind = ValueField::Kind::Bad;
    // Very large values come as mantissa and exponent ("1,5E+20"), and long ones may not
    // fit the integer of the plain form: read them the slow way.
    const size_t separator = text.find_first_of(",.");
    const size_t exponent = text.find_first_of("Ee");
    int decimals = 0;
    if (separator != std::string_view::npos) {
        field.separator = text[separator];
        const size_t end = exponent == std::string_view::npos ? text.size() : exponent;
        // Decimals are counted between the separator and any exponent: 1,5E+20 gives 1.
        decimals = end > separator ? static_cast<int>(end - separator - 1) : 0;
    }
    std::string copy(text);
    if (separator != std::string_view::npos) copy[separator] = '.';
    // from_chars reads only '.' as separator and takes no leading '+', hence the copy and the
    // skip.
    const char* begin = copy.data() + (copy[0] == '+' ? 1 : 0);
    double value = 0;
    const auto result = std::from_chars(begin, copy.data() + copy.size(), value);
    // Trailing text, such as 1,5x, leaves the field Bad.
    if (result.ec != std::errc() || result.ptr != copy.data() + copy.size()) return field;
    field.value = value;
    field.decimals = static_cast<uint8_t>(std::min(decimals, 255));
    // from_chars also reads spellings like inf or nan in other letter cases; these become
    // NotFinite, not Number.
    field.kind = std::isfinite(value) ? ValueField::Kind::Number : ValueField::Kind::NotFinite;
    return field;
}

}  // namespace quorvel
