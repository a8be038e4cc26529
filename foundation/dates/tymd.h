#pragma once

// TYmd: a broken-down calendar date, the one place where date arithmetic is done. Every
// change rebuilds the yyyymmdd field, and February is kept right for the year.

#include <cstdint>

#include "foundation/dates/int_date.h"

class TString;
class TEdit;

class TYmd {
public:
    // Assigns d (0 or below: today from the local clock).
    explicit TYmd(int32_t d);

    // The normalising assignment: parts out of range are clamped or reset, never refused.
    int32_t& operator=(int32_t d);

    bool DayOk();
    void FixFeb();
    TYmd& operator+=(int n);
    void AddYear(int n);
    int32_t SetYear(int n);
    void AddMonth(int n);
    int32_t Month1st();
    int32_t MonthEnd() const;

    int YearDiff(int32_t d) const;
    int MonthDiff(int32_t d) const;
    int HalfMonthDiff(int32_t d) const;
    int WeekDiff(int32_t d, bool six_days_complete) const;
    // Days (or Monday-to-Friday days) after this date up to d; negative when d is earlier;
    // -9999 for a d before 1500.
    int DayDiff(int32_t d, bool business) const;
    // 1 Sunday .. 7 Saturday; 0 for years before 1989.
    int DayWeek() const;
    void AddBusinessDays(int n);
    const char16_t* Mth_name(int n) const;

    // Date text (the display form, and the parser for typed dates).
    int32_t Get_date(TString& text, bool no_year_ok, bool no_day_ok);
    bool SwitchFormat(TString& text);
    TString& Append_date(TString& text, bool with_year, bool keep_dot, bool two_digit_year) const;
    int FindDay(const char16_t* text, int& pos) const;
    int FindYear(const char16_t* text, int& pos);

    // Rebuilds the date field from year, month and day by the rule of to_ymd.
    void rebuild() { date = to_ymd(year, month, day); }
    int month_length(int m) const { return m >= 1 && m <= 12 ? month_size[m] : 0; }

    char kind = 'G';
    int month_size[13] = {};
    int clock_year = 0; // the year read from the clock; 0 for a given date
    int32_t date = 0;
    int year = 0;
    int month = 0;
    int day = 0;

private:
    void set_today();
};
