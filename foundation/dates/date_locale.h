#pragma once

// Month and weekday names and the day/month order, as the user's locale gives them.

// Slots 1..12: the month names for display and for reading typed dates (filled by
// init_months; each at most 20 characters). Never null.
extern char16_t* month_namE[13];
extern const char16_t* const english_month_namE[13];
// Slot 0 "?", 1..7 "Sun".."Sat" (the slot is TYmd::DayWeek).
extern const char16_t* const dweek_namE[8];

// True when the locale's long name of January is exactly "January".
bool is_english();
// True when it is "Janvier", letter case ignored.
bool is_french();
// The English names in an English locale, else the locale's short month names.
void init_months();
// init_months unless it has run: a report logged before start-up finished still gets
// its month names.
void ensure_months();
// The names unread again, as at start (the locale may have changed).
void forget_months();

// The locale's long month name (1..12); empty outside that range.
const char16_t* locale_long_month(int month);
// True when the locale's short date form puts the day before the month.
bool locale_day_first();
// The locale's short time form in the words the time stamps read: "h:mm AMPM" or
// "hh:mm AMPM" for the 12-hour clock, "H:mm" or "HH:mm" for the 24-hour clock ("hh"/"HH"
// with a leading zero).
const char16_t* locale_short_time_format();
