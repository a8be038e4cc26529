#pragma once

// Dates as text: the display form every dialog, record field and the diagnostic log use,
// the compact form, and the named formats chosen by a format word.

#include <cstdint>

class TString;

extern const char16_t* const INV_DATE;     // "???": a missing or invalid date
extern const char16_t* const UNKNOWN_DATE; // "No Date": the date 99999999
// Day/month order of the display form: ' ' follows the locale, 'D' day first, else month first.
extern char show_date_formaT;

// True when the display form puts the day first.
bool display_day_first();

// The compact form: "5Jan2024", or "5Jan24" with both flags.
TString& dmy_date(TString& text, int32_t date, bool two_digit_year, bool three_letters);

// Appends the display form of the date, normalised through TYmd (0 becomes today), and
// writes the normalised date back. A date below 1 without allow_zero appends "???"; the
// date 99999999 appends "No Date" and stays as it is.
TString& append_date(TString& text, int32_t& date, bool with_year, bool allow_zero, bool keep_dot, bool two_digit_year);
// The text becomes the display form with year, dots removed, four-digit year.
TString& set_date(TString& text, int32_t& date, bool with_year, bool allow_zero);

// Appends the date in a named format (upper-cased in place first); false, with nothing
// appended, for an unknown format word. A date of 0 or below appends "???".
bool append_date(TString& text, int32_t date, TString& format);
bool append_date(TString& text, int32_t date, const char16_t* format);
bool append_date(TString& text, int32_t date, const char* format);

// Today in display form with year.
TString& append_today(TString& text);
