/*
 * Turns dates into text in two ways: a display form whose day and month order follows
 * show_date_formaT or the locale, and named formats picked by a format word. TYmd::Append_date
 * builds the display form; append_date with flags, set_date and append_today reach it after
 * normalising the date through a TYmd. The overloads that take a format word end in the one with a
 * TString, which upper-cases the word, then tries the formats with names, the numeric ones and the
 * quarter end in turn, stopping at the first that accepts it.
 */
#include "foundation/dates/date_text.h"

#include <algorithm>
#include <cmath>

#include "foundation/dates/date_locale.h"
#include "foundation/dates/tymd.h"
#include "foundation/text/tstring.h"
#include "platform/os/state_resets.h"

const char16_t* const INV_DATE = u"???";
const char16_t* const UNKNOWN_DATE = u"No Date";
char show_date_formaT = ' ';
[[maybe_unused]] const bool state_reset = plat::os::keep_initial(show_date_formaT);

namespace {

// Appends `part` to text, without its dots unless they are to be kept.
void append_part(TString& text, const TString& part, bool keep_dot) {
    for (int i = 0; i < part.Length(); ++i) {
        const char16_t c = part.Str_ptr()[i];
        if (keep_dot || c != u'.')
            text << c;
    }
}

// Pads to two digits: 5 becomes "05" and 12 stays "12".
void append_two(TString& text, int n) {
    if (n < 10)
        text << u'0';
    text << n;
}

// Brings a month into 1..12 by whole years before indexing the table: 13 reads as 1, 0 as 12 and
// -1 as 11.
const char16_t* month_name(int month) {
    ensure_months();
    while (month > 12)
        month -= 12;
    while (month < 1)
        month += 12;
    return month_namE[month];
}

// Exact, case-sensitive match of the whole word. A null pointer in format counts as empty text,
// and both strings must end together, so "M" does not match "MM".
bool is_word(const TString& format, const char16_t* word) {
    const char16_t* f = format.Str_ptr() ? format.Str_ptr() : u"";
    int i = 0;
    for (; f[i] && word[i]; ++i)
        if (f[i] != word[i])
            return false;
    return !f[i] && !word[i];
}

} // namespace

bool display_day_first() { return show_date_formaT == 'D' || (show_date_formaT == ' ' && locale_day_first()); }

// Chooses between three shapes by what the date holds: day, month and year; month and year; or a
// year alone. with_year and two_digit_year matter only when there is a day, because the other two
// shapes end in the full year. Month first reads like "Jan 5, 2024"; only day first with
// is_english() true leaves out the comma.
TString& TYmd::Append_date(TString& text, bool with_year, bool keep_dot, bool two_digit_year) const {
    if (date == NO_DATE_KNOWN)
        return text << UNKNOWN_DATE;
    const bool day_first = display_day_first();
    TString part;
    if (day > 0) {
        if (day_first)
            part << day << u' ' << month_name(month);
        else
            part << month_name(month) << u' ' << day;
        // Only the day and month go through the dot filter; the year is added to text directly
        // afterwards.
        append_part(text, part, keep_dot);
        if (with_year && year >= 1) {
            if (!(day_first && is_english()))
                text << u',';
            text << u' ';
            if (two_digit_year)
                text << u'\'' << year % 100;
            else
                text << year;
        }
        return text;
    }
    if (month > 0) {
        part << month_name(month) << u' ';
        append_part(text, part, keep_dot);
    }
    return text << year;
}

// The three-letter limit counts characters of the table's name before append_part drops the dots,
// so a dot among the first three uses up a place. TYmd reads a date of 0 or below as today.
TString& dmy_date(TString& text, int32_t date, bool two_digit_year, bool three_letters) {
    const TYmd t(date);
    TString part;
    part << t.day;
    const char16_t* name = month_name(t.month);
    for (int i = 0; name[i] && (!three_letters || i < 3); ++i)
        part << name[i];
    part << (two_digit_year ? t.year % 100 : t.year);
    append_part(text, part, false);
    return text;
}

TString& append_date(TString& text, int32_t& date, bool with_year, bool allow_zero, bool keep_dot,
                     bool two_digit_year) {
    // 99999999 is a stored "not known"; normalising would turn it into 1 December 9999.
    if (date == NO_DATE_KNOWN)
        return text << UNKNOWN_DATE;
    // Returning here leaves the caller's date untouched, so a missing date stays 0 and does not
    // turn into today.
    if (date < 1 && !allow_zero)
        return text << INV_DATE;
    const TYmd t(date);
    t.Append_date(text, with_year, keep_dot, two_digit_year);
    // The caller's variable can change: 20240230 has no such day, so TYmd puts the day to 1, the
    // text shows 1 February 2024 and 20240201 is written back.
    date = t.date;
    return text;
}

TString& set_date(TString& text, int32_t& date, bool with_year, bool allow_zero) {
    text = u"";
    return append_date(text, date, with_year, allow_zero, false, false);
}

namespace {

// Works in place on a to z only, so digits, signs and dashes in the word survive and "1q" becomes
// "1Q".
void upper_case_ascii(TString& format) {
    for (int i = 0; i < format.Length(); ++i) {
        char16_t& c = format.Str_ptr()[i];
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - 32);
    }
}

// The names a format may show: the month's short and long name and the weekday.
struct TDateNames {
    const char16_t* month;
    const char16_t* long_month;
    // The dweek_namE entry at DayWeek(), which is slot 0 for years before 1989.
    const char16_t* weekday;
};

// The formats that show names; false, with nothing appended, for any other word.
bool append_named_format(TString& text, const TYmd& t, int32_t date, const TString& format, const TDateNames& n) {
    // Whole-word matching keeps "M", "MD" and "MM" from shadowing one another, so the order of
    // these tests is free. Month names go out as the tables hold them; only the two DMY forms pass
    // through the dot filter.
    if (is_word(format, u"DMY"))
        dmy_date(text, date, false, false);
    else if (is_word(format, u"DMY2"))
        dmy_date(text, date, true, true);
    else if (is_word(format, u"M-D-Y"))
        text << n.month << u' ' << t.day << u", " << t.year;
    else if (is_word(format, u"D-M-Y"))
        text << t.day << u' ' << n.month << u' ' << t.year;
    else if (is_word(format, u"MM-D-Y"))
        text << n.long_month << u' ' << t.day << u", " << t.year;
    else if (is_word(format, u"D-MM-Y"))
        text << t.day << u' ' << n.long_month << u' ' << t.year;
    else if (is_word(format, u"WMDY"))
        text << n.weekday << u", " << n.month << u' ' << t.day << u", " << t.year;
    else if (is_word(format, u"WDMY"))
        text << n.weekday << u' ' << t.day << u' ' << n.month << u' ' << t.year;
    else if (is_word(format, u"MD"))
        text << n.month << u' ' << t.day;
    else if (is_word(format, u"M"))
        text << n.month;
    else if (is_word(format, u"MM"))
        text << n.long_month;
    else
        return false;
    return true;
}

// The all-numeric formats; false, with nothing appended, for any other word.
bool append_numeric_format(TString& text, const TYmd& t, const TString& format) {
    if (is_word(format, u"MMDDYYYY")) {
        append_two(text, std::clamp(t.month, 1, 12));
        text << u'/';
        append_two(text, t.day);
        text << u'/' << t.year;
    } else if (is_word(format, u"DDMMYYYY")) {
        append_two(text, t.day);
        text << u'/';
        append_two(text, std::clamp(t.month, 1, 12));
        text << u'/' << t.year;
    } else if (is_word(format, u"YYYYMMDD")) {
        // Writes the date as TYmd normalised it, which may differ from the number the caller
        // passed.
        text << t.date;
    } else if (is_word(format, u"YYYY-MM-DD")) {
        text << t.year << u'-';
        append_two(text, t.month);
        text << u'-';
        append_two(text, t.day);
    } else if (is_word(format, u"YYYY")) {
        text << t.year;
    } else {
        return false;
    }
    return true;
}

// "nQ", a quarter end: n quarters on, then back to the last day before. False for a format
// that does not end in Q.
bool append_quarter_end(TString& text, TYmd& t, TString& format) {
    if (format.Length() == 0 || format.Str_ptr()[format.Length() - 1] != u'Q')
        return false;
    const double n = format.Get_num();
    // Fractions are cut to whole months, so half a quarter moves one month. The finite test and
    // the clamp keep the conversion to int defined for huge or non-numeric values.
    const double months = std::trunc(3 * n);
    const int shift = std::isfinite(months) ? static_cast<int>(std::clamp(months, -120000.0, 120000.0)) : 0;
    t.AddMonth(shift);
    // Forward moves step back a day and backward moves step on a day: "1Q" from 1 January 2024
    // reaches 1 April, then 31 March; "-1Q" from 31 December 2024 reaches 30 September, then 1
    // October.
    t += shift < 0 ? 1 : -1;
    t.Append_date(text, true, false, false);
    return true;
}

} // namespace

bool append_date(TString& text, int32_t date, TString& format) {
    if (date <= 0) {
        text << INV_DATE;
        return true;
    }
    upper_case_ascii(format);
    // These two words follow the locale alone, whereas an empty format uses the display form and
    // so obeys show_date_formaT as well. The replacement is stored in the caller's format.
    if (is_word(format, u"DEFAULT") || is_word(format, u"GREGORIAN"))
        format = locale_day_first() ? u"D-M-Y" : u"M-D-Y";
    TYmd t(date);
    const TDateNames names{month_name(t.month), locale_long_month(t.month), dweek_namE[t.DayWeek()]};
    if (format.Length() == 0) {
        t.Append_date(text, true, false, false);
        return true;
    }
    // Each helper appends nothing when it refuses the word, so the next one starts from unchanged
    // text. The quarter end comes last, and it is the one that moves t.
    return append_named_format(text, t, date, format, names) || append_numeric_format(text, t, format) ||
           append_quarter_end(text, t, format);
}

// The copy takes the upper-casing and the DEFAULT replacement, so the caller's string stays as it
// was.
bool append_date(TString& text, int32_t date, const char16_t* format) {
    TString copy(format);
    return append_date(text, date, copy);
}

bool append_date(TString& text, int32_t date, const char* format) {
    TString copy(format);
    return append_date(text, date, copy);
}

TString& append_today(TString& text) { return TYmd(0).Append_date(text, true, false, false); }
