#include "foundation/dates/date_parse.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "foundation/dates/date_locale.h"
#include "foundation/dates/date_text.h"
#include "foundation/dates/tymd.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/program_hooks.h"
#include "platform/os/clock.h"
#include "platform/os/state_resets.h"

char* DATE_formatP = nullptr;
int prev_daY = 0;
int prev_montH = 0;
TEdit* prev_edit_boXP = nullptr;
TEdit* curr_edit_boXP = nullptr;
[[maybe_unused]] const bool state_reset =
    plat::os::keep_initial(DATE_formatP, prev_daY, prev_montH, prev_edit_boXP, curr_edit_boXP);

namespace {

bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool is_letter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c >= 0xC0; }
char16_t fold(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }
const char16_t* text_of(const TString& s) { return s.Str_ptr() ? s.Str_ptr() : u""; }

// True when `word` (n characters) equals `name` or begins with it, ASCII case ignored.
bool begins_with_name(const char16_t* word, int n, const char16_t* name) {
    int i = 0;
    for (; name[i]; ++i)
        if (i >= n || fold(word[i]) != fold(name[i]))
            return false;
    return i > 0;
}

bool contains(const TString& text, const char16_t* part, bool no_case) {
    const char16_t* s = text_of(text);
    const int n = text_length(part);
    for (int i = 0; s[i]; ++i) {
        int k = 0;
        while (k < n && s[i + k] && (no_case ? fold(s[i + k]) == fold(part[k]) : s[i + k] == part[k]))
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

void remove_range(TString& text, int from, int to) {
    TString rest(text_of(text) + to);
    TString head;
    head.Set_string(text_of(text), from);
    head << rest;
    text = head;
}

// Drops the time of day (the run of digits and colons around the first ':' between two
// digits) and "GMT" with whatever sticks to it.
void remove_time_and_zone(TString& text) {
    const char16_t* s = text_of(text);
    const int n = text_length(s);
    for (int i = 1; i + 1 < n; ++i) {
        if (s[i] == u':' && is_digit(s[i - 1]) && is_digit(s[i + 1])) {
            int from = i;
            while (from > 0 && (is_digit(s[from - 1]) || s[from - 1] == u':'))
                --from;
            int to = i;
            while (to < n && (is_digit(s[to]) || s[to] == u':'))
                ++to;
            remove_range(text, from, to);
            break;
        }
    }
    s = text_of(text);
    for (int i = 0; s[i]; ++i) {
        if (s[i] == u'G' && s[i + 1] == u'M' && s[i + 2] == u'T') {
            int to = i + 3;
            while (s[to] && s[to] != u' ')
                ++to;
            remove_range(text, i, to);
            break;
        }
    }
}

bool ask_switch(const TString& typed) {
    const bool month_first = DATE_formatP && *DATE_formatP == 'M';
    TString question(u"Do you want to switch the date format\n   from ");
    question << (month_first ? u"mm/dd/yy to dd/mm/yy?" : u"dd/mm/yy to mm/dd/yy?") << u"\n(Because date is: " << typed
             << u")";
    return msg_box(question.Str_ptr(), u"Date Format:", mb::YESNO) == mb::IDYES;
}

void flip_order() {
    if (!DATE_formatP)
        return;
    *DATE_formatP = *DATE_formatP == 'M' ? 'D' : 'M';
    save_perm();
}

bool valid_day(TYmd& t) {
    t.FixFeb();
    return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= t.month_size[t.month];
}

} // namespace

int find_month(const char16_t* text, int& pos) {
    if (!text || pos < 0 || pos >= text_length(text))
        return 0;
    ensure_months();
    const int wanted = is_english() ? 3 : 4;
    char16_t letters[4] = {};
    int n = 0;
    for (int i = pos; text[i]; ++i) {
        if (!is_letter(text[i]))
            continue;
        if (n < wanted)
            letters[n++] = text[i];
        pos = i + 1;
    }
    if (n == 0)
        return 0;
    for (int m = 1; m <= 12; ++m) {
        const char16_t* name = month_namE[m];
        int k = 0;
        while (k < n && name[k] && fold(name[k]) == fold(letters[k]))
            ++k;
        if (k == n)
            return m;
    }
    return 0;
}

int find_month(const char16_t* text) {
    int pos = 0;
    const int m = find_month(text, pos);
    return m && pos == text_length(text) ? m : 0;
}

namespace {

// Moves pos to the next digit; the text's length, or -1 when no digit is left.
int skip_to_digit(const char16_t* text, int& pos) {
    if (!text || pos < 0)
        return -1;
    const int n = text_length(text);
    while (pos < n && !is_digit(text[pos]))
        ++pos;
    return pos < n ? n : -1;
}

} // namespace

int find_day(const char16_t* text, int& pos) {
    const int n = skip_to_digit(text, pos);
    if (n < 0)
        return 0;
    int value = text[pos++] - u'0';
    if (pos < n && is_digit(text[pos]))
        value = value * 10 + (text[pos++] - u'0');
    return value >= 1 && value <= 31 ? value : 0;
}

int TYmd::FindDay(const char16_t* text, int& pos) const { return find_day(text, pos); }

int TYmd::FindYear(const char16_t* text, int& pos) {
    const int n = skip_to_digit(text, pos);
    if (n < 0)
        return 0;
    int y = 0;
    for (int k = 0; k < 4 && pos < n && is_digit(text[pos]); ++k)
        y = y * 10 + (text[pos++] - u'0');
    if (pos < n)
        ++pos;
    if (clock_year == 0)
        clock_year = TYmd(0).clock_year;
    const int century = clock_year / 100 * 100;
    if (y <= clock_year % 100 + 10)
        return century + y;
    if (y <= 99)
        return century - 100 + y;
    return y < 1500 ? 0 : y;
}

int num_separators(const char16_t* text) {
    int count = 0;
    char16_t last = 0;
    for (int i = text_length(text) - 1; i >= 1; --i) {
        if (!is_digit(text[i]) || is_digit(text[i - 1]))
            continue;
        const char16_t sep = text[i - 1];
        count = count > 0 && sep == last ? count + 1 : 1;
        last = sep;
    }
    return count;
}

bool is_dweek(const TString& text) {
    for (int d = 1; d <= 7; ++d)
        if (begins_with_name(text_of(text), text.Length(), dweek_namE[d]))
            return true;
    return false;
}

void remove_dweek(TString& text) {
    const char16_t* s = text_of(text);
    int blank = 0;
    while (s[blank] && s[blank] != u' ')
        ++blank;
    if (blank < 1 || s[blank] != u' ')
        return;
    for (int d = 1; d <= 7; ++d) {
        if (begins_with_name(s, blank, dweek_namE[d])) {
            remove_range(text, 0, blank + 1);
            return;
        }
    }
}

bool TYmd::SwitchFormat(TString& text) {
    prev_daY = prev_montH = 0;
    if (!ask_switch(text))
        return false;
    flip_order();
    return true;
}

namespace {

// A pasted stamp brings a weekday, a time and a zone that no date field wants.
void drop_stamp_parts(TYmd& t, TString& text) {
    if (!contains(text, u"GMT", false) && !contains(text, u":", false)) {
        remove_dweek(text);
        return;
    }
    TString copy(text);
    t.kind = 'G';
    remove_dweek(copy);
    remove_time_and_zone(copy);
    if (std::u16string_view(text_of(copy)) != std::u16string_view(text_of(text)))
        text = copy;
}

// The date read, shown in place of what was typed; its value.
int32_t show_date(const TYmd& t, TString& text) {
    text = u"";
    t.Append_date(text, true, false, false);
    return t.date;
}

// A date with a letter is read by name, and so is one whose separators no all-numeric date
// has (one, or three and more).
bool read_by_name(const char16_t* s) {
    for (int i = 0; s[i]; ++i)
        if (is_letter(s[i]))
            return true;
    const int separators = num_separators(s);
    return separators != 0 && separators != 2;
}

// Too short for what it must hold, or an address rather than a date.
bool plainly_no_date(const TString& text, bool by_name, bool no_year_ok, bool no_day_ok) {
    const int min_length = by_name ? 4 : (no_year_ok ? 3 : (no_day_ok ? 4 : 5));
    return text.Length() < min_length || contains(text, u"@", false);
}

// Month and day read so far, and where the year is looked for.
struct TMonthDay {
    int pos = 0;
    int month = 0;
    int day = 0;
};

// An all-numeric date's month and day in the user's order; false when the host has no order.
bool read_numeric_month_day(TString& text, TMonthDay& md) {
    if (!DATE_formatP) {
        debug_msg(u"DATE_formatP was not initialized", 1);
        return false;
    }
    // Five digits are a date whose month or day lost its leading 0.
    if (text.Length() == 5 && num_separators(text_of(text)) == 0)
        text.InsertAt(u'0', 0);
    const char16_t* s = text_of(text);
    const int first = find_day(s, md.pos);
    const int second = find_day(s, md.pos);
    const bool month_first = *DATE_formatP == 'M';
    md.month = month_first ? first : second;
    md.day = month_first ? second : first;
    return true;
}

// The month and day of a date with a month name: "5 Jan", "Jan 5", or "2024 Jan" for the
// month's first day. False when either is missing.
bool read_named_month_day(const char16_t* s, TMonthDay& md) {
    if (!is_digit(s[0])) {
        md.month = find_month(s, md.pos);
        if (md.month == 0)
            return false;
        md.day = find_day(s, md.pos);
        return true;
    }
    md.day = find_day(s, md.pos);
    if (md.day == 0)
        return false;
    if (md.day == 20 && is_digit(s[md.pos]) && is_digit(s[md.pos + 1])) {
        // The text begins with a year such as 2024: "2024 Jan" is its first day.
        md.pos += 2;
        md.month = find_month(s, md.pos);
        if (md.month == 0)
            return false;
        md.pos = 0;
        md.day = 1;
        return true;
    }
    md.month = find_month(s, md.pos);
    return md.month != 0;
}

// The user has just typed by name, in the same box, the numeric date read the other way
// round: the order setting is probably wrong.
void offer_switch_after_exchange(const TString& text, const TMonthDay& md) {
    if (md.month == md.day || md.month != prev_daY || md.day != prev_montH || curr_edit_boXP != prev_edit_boXP)
        return;
    prev_daY = prev_montH = 0;
    if (ask_switch(text))
        flip_order();
}

// The year after the month and day. Where a day is not needed, a text with no year past
// them is read again from its start as a year alone.
int read_year(TYmd& t, const char16_t* s, TMonthDay& md, bool no_day_ok) {
    int y = t.FindYear(s, md.pos);
    if (y == 0 && no_day_ok) {
        md.pos = 0;
        y = t.FindYear(s, md.pos);
        md.month = md.day = 0;
    }
    return y;
}

// A day that does not exist may be an all-numeric date read in the wrong order: the other
// order is taken when it gives a real day and the user agrees to switch.
bool settle_day_order(TYmd& t, const TString& text, bool by_name) {
    if (valid_day(t))
        return true;
    if (by_name)
        return false;
    std::swap(t.month, t.day);
    if (!valid_day(t))
        return false;
    prev_daY = prev_montH = 0;
    if (!ask_switch(text))
        return false;
    flip_order();
    return true;
}

// A date without a day or a month keeps 0 in its place.
void set_date_field(TYmd& t, bool no_day_ok) {
    if (!no_day_ok || (t.month && t.day))
        t.rebuild();
    else if (t.day == 0)
        t.date = t.year * 10000 + t.month * 100;
    else
        t.date = t.year * 10000 + t.day;
}

} // namespace

int32_t TYmd::Get_date(TString& text, bool no_year_ok, bool no_day_ok) {
    if (text.Length() < 3)
        return 0;
    drop_stamp_parts(*this, text);
    if (contains(text, u"today", true)) {
        *this = 0;
        return show_date(*this, text);
    }
    const bool by_name = read_by_name(text_of(text));
    if (plainly_no_date(text, by_name, no_year_ok, no_day_ok))
        return 0;
    TMonthDay md;
    if (by_name) {
        if (!read_named_month_day(text_of(text), md))
            return 0;
        offer_switch_after_exchange(text, md);
    } else if (!read_numeric_month_day(text, md)) {
        return 0;
    }
    const int y = read_year(*this, text_of(text), md, no_day_ok);
    if ((md.month == 0 || md.day == 0) && !no_day_ok)
        return 0;
    if (y == 0 && !no_year_ok)
        return 0;
    year = y;
    month = md.month;
    day = md.day;
    if (!no_day_ok && !settle_day_order(*this, text, by_name))
        return 0;
    if (!by_name) {
        // Kept so that the same date typed next by name can show the order is wrong.
        prev_montH = month;
        prev_daY = day;
        prev_edit_boXP = curr_edit_boXP;
    }
    set_date_field(*this, no_day_ok);
    FixFeb();
    return show_date(*this, text);
}

int32_t get_date(TString& text, bool no_year_ok, char kind) {
    TYmd t(0);
    t.kind = kind;
    return t.Get_date(text, no_year_ok, false);
}

int32_t get_date(TString& text, int32_t default_date, char kind) {
    TYmd t(0);
    t.kind = kind;
    const int32_t r = t.Get_date(text, true, false);
    if (r > 9999)
        return r;
    int32_t result = std::clamp(get_month(r), 1, 12) * 100 + std::clamp(get_day(r), 1, 31);
    if (default_date < -9999 || default_date > 9999)
        result += std::clamp(default_date / 10000, 1500, 9999) * 10000;
    return result;
}
