/*
 * Checks the date class TYmd and the plain integer date functions against tables of inputs and
 * expected results. Dates travel as integers in the form yyyymmdd: a test builds a TYmd from one,
 * applies an operation and compares the date field or the returned count. The fixture holds the
 * clock at 10 March 2026, which the tests of today's date, age and is_ago depend on. Failure
 * messages carry the input, so a broken table row can be found without a debugger.
 */
#include "foundation/dates/tymd.h"

#include <gtest/gtest.h>

#include "foundation/dates/int_date.h"
#include "tests/foundation/date_test_support.h"
#include "tests/support/ui_double.h"

namespace {

using TYmdTest = FixedDateWorld;

// The date field and the separate parts can differ after construction: 20240000 gives date
// 20240101, but month and day stay 0. A day that does not exist in its month falls to the 1st, not
// to the month's end, so 20230229 becomes 20230201. A month above 12 becomes 12 and leaves a valid
// day alone: 20231315 keeps its 15.
TEST_F(TYmdTest, AssignmentNormalisesEveryPart) {
    struct Case {
        int32_t in;
        int32_t date;
        int year, month, day;
    };
    const Case cases[] = {
        {20240000, 20240101, 2024, 0, 0},                                      // a year alone keeps month and day 0
        {240105, 19240105, 1924, 1, 5},                                        // two-digit years are 19xx
        {3000101, 15000101, 1500, 1, 1},                                       // year 300 becomes 1500
        {20230229, 20230201, 2023, 2, 1},                                      // no 29 February in 2023
        {20240229, 20240229, 2024, 2, 29}, {19000229, 19000201, 1900, 2, 1},   // 1900 is no leap year
        {20000229, 20000229, 2000, 2, 29},                                     // 2000 is
        {99999999, 99991201, 9999, 12, 1}, {20231315, 20231215, 2023, 12, 15}, // month clamped
        {1231, 1231, 0, 12, 31},                                               // day and month without a year
    };
    for (const Case& c : cases) {
        const TYmd t(c.in);
        EXPECT_EQ(t.date, c.date) << c.in;
        EXPECT_EQ(t.year, c.year) << c.in;
        EXPECT_EQ(t.month, c.month) << c.in;
        EXPECT_EQ(t.day, c.day) << c.in;
        // A clock_year of 0 shows that the clock was not consulted, because the input already held
        // a date.
        EXPECT_EQ(t.clock_year, 0) << c.in;
        EXPECT_EQ(t.kind, 'G');
    }
}

// Zero and negative input both mean today. Only then is clock_year filled, and month_size is
// indexed from 1, so entry 2 is February, with 28 days in 2026.
TEST_F(TYmdTest, ZeroIsTodayFromTheClock) {
    const TYmd t(0);
    EXPECT_EQ(t.date, 20260310);
    EXPECT_EQ(t.clock_year, 2026);
    EXPECT_EQ(t.month_size[2], 28);
    EXPECT_EQ(TYmd(-5).date, 20260310);
}

TEST_F(TYmdTest, BrokenClockIsReportedAndFallsBackToDecember2014) {
    // The double must be in place before the TYmd is built, since the constructor itself raises
    // the box.
    TScopedUiDouble ui;
    plat::os::set_test_now(INT64_MAX);
    const TYmd t(0);
    EXPECT_EQ(t.date, 20141201);
    EXPECT_EQ(t.clock_year, 2014);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].title, u"Info:");
    // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
    // test. The text between the prefix and the zeroed parts checked next is left open.
    EXPECT_EQ(ui->boxes[0].text.rfind(u"Problem with computer clock:\n   ", 0), 0u);
    EXPECT_NE(ui->boxes[0].text.find(u"\nYear=0 Month=0 Day=0 yyyymmdd=0"), std::u16string::npos);
}

TEST_F(TYmdTest, AddingDaysCrossesMonthsYearsAndLeapDays) {
    struct Case {
        int32_t from;
        int n;
        int32_t want;
    };
    // From 31 January 2024, 29 days reach 29 February and the 30th reaches 1 March. The century
    // row checks the leap rule: 100 years of 365 days plus 24 leap days, as 1900 has none, make
    // 36524.
    const Case cases[] = {
        {20240131, 30, 20240301}, {20240301, -1, 20240229},  {20231231, 1, 20240101}, {20240101, -1, 20231231},
        {20230301, -1, 20230228}, {20240101, 366, 20250101}, {20240315, 0, 20240315}, {20000101, -36524, 19000101},
    };
    for (const Case& c : cases) {
        TYmd t(c.from);
        t += c.n;
        EXPECT_EQ(t.date, c.want) << c.from << " + " << c.n;
    }
}

TEST_F(TYmdTest, AddMonthKeepsTheDayOrMovesToTheMonthEnd) {
    struct Case {
        int32_t from;
        int n;
        int32_t want;
    };
    // A start on the last day of its month lands on the last day of the target month, so 28
    // February 2023 goes to 31 March and 30 April to 31 May. Other days keep their number. Counts
    // may pass several year ends: March 2024 less 13 months is February 2023.
    const Case cases[] = {
        {20240131, 1, 20240229},  {20230131, 1, 20230228},   {20230228, 1, 20230331}, // last day stays last
        {20240430, 1, 20240531},  {20240315, -13, 20230215}, {20241215, 1, 20250115},  {20240115, -1, 20231215},
        {20240115, 24, 20260115}, {20240115, -12, 20230115}, {20240229, 12, 20250228},
    };
    for (const Case& c : cases) {
        TYmd t(c.from);
        t.AddMonth(c.n);
        EXPECT_EQ(t.date, c.want) << c.from << " + " << c.n << " months";
    }
}

TEST_F(TYmdTest, YearMonthAndHalfMonthDifferences) {
    struct Case {
        int32_t from, to;
        int years, months, halves;
    };
    // Years count completed anniversaries: 1 January 2003 is one day short of the third, hence 2,
    // while the months of that pair already count 36. Part of a month can count as one: 15 to 31
    // January gives 1 month and 2 halves, 1 to 10 January gives 0. Swapping the ends need not just
    // flip the sign, as 31 back to 15 January gives 0 months but -2 halves.
    const Case cases[] = {
        {20000102, 20030101, 2, 36, 72}, {20030101, 20000102, -2, -36, -72},
        {20240115, 20240131, 0, 1, 2},   {20240131, 20240115, 0, 0, -2},
        {20240201, 20240301, 0, 1, 2},   {20240301, 20240201, 0, -1, -2}, // backwards mirrors forwards
        {20240101, 20240131, 0, 1, 2},   {20240101, 20240110, 0, 0, 0},
        {20240301, 20240301, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const TYmd t(c.from);
        EXPECT_EQ(t.YearDiff(c.to), c.years) << c.from << " -> " << c.to;
        EXPECT_EQ(t.MonthDiff(c.to), c.months) << c.from << " -> " << c.to;
        EXPECT_EQ(t.HalfMonthDiff(c.to), c.halves) << c.from << " -> " << c.to;
    }
}

TEST_F(TYmdTest, DayAndWeekDifferences) {
    struct Case {
        int32_t from, to;
        bool business;
        int days;
    };
    // The sign follows the direction from start to target. A target of 31 December 1499 yields the
    // fixed value -9999 instead of a count. In the last row only Monday 2 to Thursday 5 January
    // 1989 count, which makes 4.
    const Case cases[] = {
        {20240201, 20240301, false, 29},    {20240301, 20240201, false, -29},
        {20240105, 20240112, true, 5},      {20240112, 20240105, true, -5},
        {20240106, 20240107, true, 0}, // Saturday to Sunday
        {20240101, 14991231, false, -9999}, {20240101, 20240101, false, 0},
        {19881230, 19890105, true, 4}, // days before 1989 never count
    };
    for (const Case& c : cases)
        EXPECT_EQ(TYmd(c.from).DayDiff(c.to, c.business), c.days) << c.from << " -> " << c.to;

    const TYmd start(20240101);
    // Without the flag, whole weeks of 7 days count and the remainder is dropped. The flag changes
    // the result for the same pair: 1 to 7 January 2024 gives 0 without it and 1 with it.
    EXPECT_EQ(start.WeekDiff(20240114, false), 1); // 13 days
    EXPECT_EQ(start.WeekDiff(20240107, false), 0); // 6 days
    EXPECT_EQ(start.WeekDiff(20240107, true), 1);
    EXPECT_EQ(start.WeekDiff(20231218, false), -2);
}

TEST_F(TYmdTest, DayWeekIsGregorianFrom1989On) {
    struct Case {
        int32_t date;
        int weekday;
    };
    // Weekdays run from 1 for Sunday to 7 for Saturday, and dates before 1989 give 0. The 2100 row
    // comes out right only if that year has no 29 February, and the 2400 row needs one.
    const Case cases[] = {
        {19880615, 0}, {19881231, 0}, {19890101, 1}, {20240101, 2}, {20240105, 6},
        {20240106, 7}, {21000301, 2}, {24000229, 3}, {20260310, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TYmd(c.date).DayWeek(), c.weekday) << c.date;
}

TEST_F(TYmdTest, BusinessDaysSkipWeekendsAndEndBefore1989) {
    struct Case {
        int32_t from;
        int n;
        int32_t want;
    };
    // From Saturday 6 January one business day leads to Monday the 8th, so a weekend start is not
    // counted itself. From 30 December 1988 the first day that counts is Monday 2 January 1989.
    const Case cases[] = {
        {20240105, 1, 20240108}, // Friday + 1 is Monday
        {20240105, 5, 20240112}, {20240108, -1, 20240105}, {20240106, 1, 20240108},
        {20240110, 0, 20240110}, {19881230, 1, 19890102},
    };
    for (const Case& c : cases) {
        TYmd t(c.from);
        t.AddBusinessDays(c.n);
        EXPECT_EQ(t.date, c.want) << c.from << " + " << c.n;
    }
    // Going back from Tuesday 3 January 1989, only Monday the 2nd counts towards the ten.
    TYmd early(19890103);
    early.AddBusinessDays(-10); // cannot reach its count: it stops at the end of 1988
    EXPECT_EQ(early.date, 19881231);
}

TEST_F(TYmdTest, SmallMembers) {
    TYmd t(20240229);
    t.AddYear(1); // 29 February stays the 29th
    EXPECT_EQ(t.date, 20250229);
    EXPECT_FALSE(t.DayOk());
    // SetYear changes the year but returns the old date value. DayOk then turns true because it
    // judges the year field, and 2028 has a 29 February.
    EXPECT_EQ(t.SetYear(2028), 20250229); // the date field keeps its value
    EXPECT_TRUE(t.DayOk());
    EXPECT_EQ(TYmd(20240215).MonthEnd(), 20240229);
    TYmd m(20240215);
    EXPECT_EQ(m.Month1st(), 20240201);
    // The argument is an offset in months from the date's own month, and it wraps round the year:
    // February plus 11 is January, February less 2 is December.
    EXPECT_EQ(std::u16string(m.Mth_name(0)), u"Feb.");
    EXPECT_EQ(std::u16string(m.Mth_name(11)), u"Jan.");
    EXPECT_EQ(std::u16string(m.Mth_name(-2)), u"Dec.");
}

TEST_F(TYmdTest, IntegerDateFunctions) {
    // to_ymd forces each part into range, so month 13 becomes 12 and day 0 becomes 1. to_h_ymd
    // only puts the digits together and lets month 13 and day 40 stand.
    EXPECT_EQ(to_ymd(0, 13, 0), 1201);
    EXPECT_EQ(to_ymd(12000, 0, 40), 99990131);
    EXPECT_EQ(to_h_ymd(2024, 13, 40), 20241340);
    EXPECT_EQ(get_year(20240315), 2024);
    EXPECT_EQ(get_month(20241315), 12);
    EXPECT_EQ(get_day(20240315), 15);
    EXPECT_EQ(get_month_day(20240315), 315);
    EXPECT_TRUE(is_last_day(20240228)); // February is 28 here whatever the year
    EXPECT_FALSE(is_last_day(20240229));
    EXPECT_EQ(age(19800615, 20240614), 43);
    EXPECT_EQ(age(19800615, 20240615), 44);
    // A birth date of 0 gives 9999. One with month and day but no year gives 2000 here, not the
    // plain difference of 2024.
    EXPECT_EQ(age(0, 20240615), 9999);
    EXPECT_EQ(age(615, 20240615), 2000);
    // Without a second date the age is taken at the clock's today, here the birthday itself, which
    // already counts.
    EXPECT_EQ(age(20000310), 26);
    EXPECT_TRUE(is_ago(20260310, 0));
    // The limit is inclusive: 1 March is exactly 9 days before the fixed today, 28 February is 10.
    // Tomorrow is not ago at all.
    EXPECT_TRUE(is_ago(20260301, 9));
    EXPECT_FALSE(is_ago(20260228, 9));
    EXPECT_FALSE(is_ago(20260311, 9));
}

} // namespace
