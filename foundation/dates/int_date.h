#pragma once

// Dates as the system stores and passes them: a 32-bit yyyymmdd integer.
//   yyyymmdd  a full date (year 1500..9999)   0         no date (to TYmd: today)
//   99999999  a date not known ("No Date")    yyyy0000  a year alone
//   yyyymm00  a month of a year               mmdd      a day and month without a year

#include <cstdint>

inline constexpr int32_t NO_DATE_KNOWN = 99999999;

// Month lengths; slot 0 is never read and February is always 28 here.
extern const int month_sizE[13];

// Gregorian leap year (2000 and 2400 are, 1900 and 2100 are not).
bool is_leap_year(int year);

// From year, month and day, each clamped (year 0 stays 0, else 1500..9999; month 1..12; day 1..31).
int32_t to_ymd(int year, int month, int day);
// year * 10000 + month * 100 + day, unclamped.
int32_t to_h_ymd(int year, int month, int day);

int get_year(int32_t date);
int get_month_day(int32_t date);
int get_month(int32_t date); // clamped to 1..12
int get_day(int32_t date);
// True when the day is the last of its month by month_sizE (February always 28).
bool is_last_day(int32_t date);
// Age in full years on date (0 means today). No birth date gives 9999, one without a year 2000.
int age(int32_t birth, int32_t date = 0);
// True for a date from today - n up to today.
bool is_ago(int32_t date, int n);
