/*
 * Tests the line-level parsing of recording files: splitting a line into its seven columns,
 * reading one value field, and reading dates and times written under several regional settings.
 * Dates go through three calls: ParseDateFields only reads the numbers, DateFitsOrder checks them
 * against a day, month and year order, and DaysOfDate counts days only for an order that fits.
 * Each table row runs under SCOPED_TRACE, so a failure names its input text.
 */
#include "recording/record_line.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvel {
namespace {

TEST(RecordLine, SplitsSevenColumnsEachClosedBySemicolon) {
    RecordFields f;
    // Fields are date, time, counter and four values; an empty column stays an empty string, so
    // values[1] here is "".
    ASSERT_TRUE(SplitRecordLine("2014-05-30;08:05:59;0;1,250;;13,250;-10,750;", f));
    EXPECT_EQ(f.date, "2014-05-30");
    EXPECT_EQ(f.counter, "0");
    EXPECT_EQ(f.values[1], "");
    EXPECT_EQ(f.values[3], "-10,750");
    // Rejected in turn: no text, six columns, eight columns, text after the last semicolon, and a
    // line cut off inside the time.
    for (const char* bad : {"", ";;;;;;", ";;;;;;;;", ";;;;;;;x", "2014-05-30;08:05"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(SplitRecordLine(bad, f));
    }
    EXPECT_TRUE(
        IsHeaderLine("DATA;GODZINA;LICZNIK;WEJ\x8C"
                     "CIE 1;WEJ\x8C"
                     "CIE 2;FUNKCJA 1;FUNKCJA 2;"));
    EXPECT_FALSE(IsHeaderLine("DATA;GODZINA;"));
}

TEST(RecordLine, ValuesInEveryFormTheFilesHold) {
    struct Row {
        const char* text;
        ValueField::Kind kind;
        double value;
        int decimals;
    };
    // decimals counts the digits after the separator in the mantissa only, so "1,5E+20" has 1;
    // "---" reads as NaN, not as Bad.
    const Row rows[] = {
        {"1,250", ValueField::Kind::Number, 1.25, 3},
        {"-10.75", ValueField::Kind::Number, -10.75, 2},
        {"2", ValueField::Kind::Number, 2, 0},
        {"1,5E+20", ValueField::Kind::Number, 1.5e20, 1},
        {"-2,5E-07", ValueField::Kind::Number, -2.5e-7, 1},
        {"123456789012345678901,5", ValueField::Kind::Number, 123456789012345678901.5, 1},
        {"NAN", ValueField::Kind::NotFinite, NAN, 0},
        {"-INF", ValueField::Kind::NotFinite, -INFINITY, 0},
        {"---", ValueField::Kind::NotFinite, NAN, 0},
        {"", ValueField::Kind::Empty, 0, 0},
        {"1,2,3", ValueField::Kind::Bad, 0, 0},
        {"abc", ValueField::Kind::Bad, 0, 0},
        {"-", ValueField::Kind::Bad, 0, 0},
        {"1e", ValueField::Kind::Bad, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const ValueField v = ParseValueField(row.text);
        EXPECT_EQ(v.kind, row.kind);
        if (row.kind == ValueField::Kind::Number) {
            EXPECT_DOUBLE_EQ(v.value, row.value);
            EXPECT_EQ(v.decimals, row.decimals);
        } else if (row.kind == ValueField::Kind::NotFinite) {
            // For NotFinite only NaN against infinity is compared, so the sign of "-INF" is not
            // checked.
            EXPECT_EQ(std::isnan(v.value), std::isnan(row.value));
        }
    }
}

TEST(RecordLine, DatesAndTimesOfOtherRegionalSettings) {
    struct Row {
        const char* date;
        DateOrder order;
        int64_t days;  // since 1970-01-01; -1: does not fit that order
    };
    const int64_t may30 = 16220;  // 2014-05-30
    const Row dates[] = {
        {"2014-05-30", DateOrder::YearMonthDay, may30},
        {"30.05.2014", DateOrder::DayMonthYear, may30},
        {"5/30/14", DateOrder::MonthDayYear, may30},
        {"05/30/2014", DateOrder::MonthDayYear, may30},
        {"30.05.2014", DateOrder::MonthDayYear, -1},
        {"2014-02-30", DateOrder::YearMonthDay, -1},
    };
    for (const Row& row : dates) {
        SCOPED_TRACE(row.date);
        DateFields d;
        ASSERT_TRUE(ParseDateFields(row.date, d));
        EXPECT_EQ(DateFitsOrder(d, row.order), row.days >= 0);
        if (row.days >= 0) {
            EXPECT_EQ(DaysOfDate(d, row.order), row.days);
        }
    }
    struct TimeRow {
        const char* text;
        int seconds;  // -1: not a time
        int millisecond;
    };
    // millisecond stays -1 without a fraction; "8:05:59.5 PM" gives 20*3600 + 5*60 + 59 = 72359
    // seconds and 500 ms, and 12 AM is hour 0.
    const TimeRow times[] = {
        {"08:05:59", 8 * 3600 + 5 * 60 + 59, -1},
        {"8.05.59", 8 * 3600 + 5 * 60 + 59, -1},
        {"08:05:59,123", 29159, 123},
        {"8:05:59.5 PM", 20 * 3600 + 359, 500},
        {"12:00:00 AM", 0, -1},
        {"12:00:00 PM", 12 * 3600, -1},
        {"24:00:00", -1, -1},
        {"08:5:59", -1, -1},
        {"13:00:00 PM", -1, -1},
        {"08:05:59 x", -1, -1},
    };
    for (const TimeRow& row : times) {
        SCOPED_TRACE(row.text);
        TimeFields t;
        EXPECT_EQ(ParseTimeFields(row.text, t), row.seconds >= 0);
        if (row.seconds >= 0) {
            EXPECT_EQ(t.seconds, row.seconds);
            EXPECT_EQ(t.millisecond, row.millisecond);
        }
    }
}

}  // namespace
}  // namespace quorvel
