#pragma once

// Time stamps with their local fields and time-of-day text, file modification dates, and
// the exchange of dates with edit controls.

#include <cstdint>

class TString;
class TControl;

class TDateNTime {
public:
    TDateNTime();                     // now
    explicit TDateNTime(long long t); // seconds since 1970-01-01 UTC

    void SetDate(long long t);
    TDateNTime& operator+=(long long seconds);
    int32_t GetYmd() const; // local date, yyyymmdd
    int GetHM() const;      // local time, hhmm on the 24-hour clock
    // Compares the dates alone, not the times.
    bool operator<(const TDateNTime& other) const;
    bool operator<(long long t) const { return time < t; }
    // Appends the time of day in the locale's form, without seconds ("9:05am", "14:07").
    TString& AppendTime(TString& text) const;

    long long time = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    int hour12 = 12;
    int hour24 = 0;
    int minute = 0;
    int second = 0;
    const char* am_pm = "am";

private:
    void fill();
};

// The current time of day as AppendTime writes it.
TString& append_now(TString& text);
// The file's last modification, seconds since the epoch; 0 when it cannot be queried.
long long mod_time(const char16_t* path);
// The file's last modification date (yyyymmdd, local; years before 1990 read 100 years on),
// with the time as hhmm into *hhmm when given; 0 when the file cannot be queried.
int32_t mod_date(const char16_t* path, int* hhmm);
// Appends n clamped to 0..9999, with a leading 0 below 10.
TString& add2digits(TString& text, int n);

// Writes the date's display form (with year, no dots) into the control, "???" for a date
// below 1 without allow_zero, "No Date" for 99999999; the date receives its normalised value.
void set_date_item(TControl* control, int32_t& date, bool allow_zero);
// Reads the control's text as a typed date; 0 when invalid. The control keeps its text.
int32_t get_date_item(TControl* control, bool no_year_ok, char kind, bool no_day_ok);
