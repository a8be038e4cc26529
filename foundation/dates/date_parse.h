#pragma once

// Reading dates that users type or paste: weekday names, times and "GMT" of pasted stamps
// are dropped, "today" and month names are read, and all-numeric dates follow the user's
// day/month order, with an offer to switch that order when a date only makes sense the
// other way round.

#include <cstdint>

class TString;
class TEdit;

// The host program's day/month order for all-numeric dates ('M' month first, else day
// first); null means the host has none, and all-numeric dates are refused.
extern char* DATE_formatP;
// The last all-numeric date read (0 when cleared) and the box it came from.
extern int prev_daY;
extern int prev_montH;
extern TEdit* prev_edit_boXP;
// The box whose text is being read; set by the pop-up calendar.
extern TEdit* curr_edit_boXP;

// The month (1..12) whose name begins with the letters at pos; pos ends past the last
// letter of the text. 0 for none.
int find_month(const char16_t* text, int& pos);
// 1..12 when text is nothing but a month's name, else 0.
int find_month(const char16_t* text);
// The next number of one or two digits from pos when it is 1..31, else 0.
int find_day(const char16_t* text, int& pos);
// Separators of an all-numeric date: the run of equal separators counted from the end.
int num_separators(const char16_t* text);
// True when the text is or begins with a weekday name, case ignored.
bool is_dweek(const TString& text);
// Removes a leading weekday word and the blank after it.
void remove_dweek(TString& text);

// Get_date with no_day_ok false; kind goes into the calendar-kind field.
int32_t get_date(TString& text, bool no_year_ok, char kind);
// Get_date with no_year_ok; a date without a year takes the default date's year.
int32_t get_date(TString& text, int32_t default_date, char kind);
