#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quorvel {

// One line of a measurement file, as the recorder writes it: seven columns, each followed
// by ";" (DATA, GODZINA, LICZNIK and the four values), a switched-off column empty. Files
// come from other machines too, so the fields are read in every common form, not only the
// user's own regional one.

// The line without the CR of a CR LF end.
inline std::string_view StripLineEnd(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// The recorder's header line, in Windows-1250 or as an editor may have saved it in UTF-8.
bool IsHeaderLine(std::string_view line);

struct RecordFields {
    std::string_view date;
    std::string_view time;
    std::string_view counter;
    std::array<std::string_view, 4> values;
};

// Splits a line (without its line end) into its seven columns; false when it does not hold
// exactly seven, each closed by ";".
bool SplitRecordLine(std::string_view line, RecordFields& fields);
// The same for the line that starts at `p`, in one pass up to its line end (LF, CR LF or
// `end`); `next` is where the next line starts, whatever the line held.
bool SplitRecordLineAt(const char* p, const char* end, RecordFields& fields, const char*& next);

// A date as written, before its order is known: three numbers and how many digits the
// first and the last have. Which is the day, the month and the year the whole file decides
// (05.06 may be either way round).
struct DateFields {
    int first = 0;
    int second = 0;
    int third = 0;
    int firstDigits = 0;
    int thirdDigits = 0;
    char separator = 0;
    bool operator==(const DateFields&) const = default;
};

enum class DateOrder { YearMonthDay, DayMonthYear, MonthDayYear };

// "2014-05-30", "30.05.2014", "5/30/14": three numbers separated by one sign each.
bool ParseDateFields(std::string_view text, DateFields& date);
// Whether the date is a real day in that order.
bool DateFitsOrder(const DateFields& date, DateOrder order);
// Days since 1970-01-01 of the date read in that order (two-digit years are 20yy).
int64_t DaysOfDate(const DateFields& date, DateOrder order);

// A time of day: "08:05:59", "8.05.59", "8:05:59 PM", with milliseconds after a decimal
// separator when the recorder was asked to write them ("08:05:59,123").
struct TimeFields {
    int seconds = 0;       // of the day
    int millisecond = -1;  // -1 when not written
};
bool ParseTimeFields(std::string_view text, TimeFields& time);

// A value column: digits with "," or "." as the decimal separator, an optional sign and
// exponent, or the recorder's words for what is not a number ("NAN", "-NAN", "INF", "-INF",
// and "---" for a value it could not write).
struct ValueField {
    double value = 0;
    // Small enough to come back in registers: four of them a line, a day of lines.
    enum class Kind : uint8_t { Empty, Number, NotFinite, Bad } kind = Kind::Empty;
    char separator = 0;    // the decimal separator, when there was one
    uint8_t decimals = 0;  // digits after the separator, for showing the value as the file does
};
// Every form but the recorder's plain one ("-12,345"): the words, exponents, long digits.
ValueField ParseUnusualValue(std::string_view text);

// The recorder's own form of a value in [p, end): an optional "-", digits and at most one
// decimal separator with digits after it, 18 digits at most, read as one integer and a power
// of ten. False for every other form. Inline: four of them a line, a day of lines at a time.
inline bool ParsePlainValue(const char* p, const char* const end, double& value, int& decimals,
                            char& separator) {
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                              1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                              1e14, 1e15, 1e16, 1e17, 1e18};
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    uint64_t mantissa = 0;
    const char* const digits = p;
    while (p < end && static_cast<unsigned>(*p - '0') < 10) mantissa = mantissa * 10 + (*p++ - '0');
    const long whole = p - digits;
    long fraction = 0;
    separator = 0;
    if (p < end && (*p == ',' || *p == '.')) {
        separator = *p++;
        const char* const first = p;
        while (p < end && static_cast<unsigned>(*p - '0') < 10) {
            mantissa = mantissa * 10 + (*p++ - '0');
        }
        fraction = p - first;
    }
    if (p != end || whole + fraction == 0 || whole + fraction > 18) return false;
    const double magnitude = static_cast<double>(mantissa) / kPowersOfTen[fraction];
    value = negative ? -magnitude : magnitude;
    decimals = static_cast<int>(fraction);
    return true;
}

inline ValueField ParseValueField(std::string_view text) {
    ValueField field;
    if (text.empty()) return field;
    int decimals = 0;
    if (!ParsePlainValue(text.data(), text.data() + text.size(), field.value, decimals,
                         field.separator)) {
        return ParseUnusualValue(text);
    }
    field.decimals = static_cast<uint8_t>(decimals);
    field.kind = ValueField::Kind::Number;
    return field;
}

}  // namespace quorvel
