#include "foundation/dates/date_parse.h"

#include <algorithm>
#include <string_view>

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

int32_t TYmd::Get_date(TString& text, bool no_year_ok, bool no_day_ok) {
    if (text.Length() < 3)
        return 0;
    // A pasted stamp brings a weekday, a time and a zone that no date field wants.
    if (!contains(text, u"GMT", false) && !contains(text, u":", false)) {
        remove_dweek(text);
    } else {
        TString copy(text);
        kind = 'G';
        remove_dweek(copy);
        remove_time_and_zone(copy);
        if (std::u16string_view(text_of(copy)) != std::u16string_view(text_of(text)))
            text = copy;
    }
    if (contains(text, u"today", true)) {
        *this = 0;
        text = u"";
        Append_date(text, true, false, false);
        return date;
    }
    const char16_t* s = text_of(text);
    bool by_name = false;
    for (int i = 0; s[i] && !by_name; ++i)
        by_name = is_letter(s[i]);
    if (!by_name) {
        const int separators = num_separators(s);
        by_name = separators != 0 && separators != 2;
    }
    const int min_length = by_name ? 4 : (no_year_ok ? 3 : (no_day_ok ? 4 : 5));
    if (text.Length() < min_length)
        return 0;
    if (contains(text, u"@", false))
        return 0;

    int pos = 0;
    int m = 0;
    int d = 0;
    if (!by_name) {
        if (!DATE_formatP) {
            debug_msg(u"DATE_formatP was not initialized", 1);
            return 0;
        }
        if (text.Length() == 5 && num_separators(s) == 0)
            text.InsertAt(u'0', 0);
        s = text_of(text);
        const int first = find_day(s, pos);
        const int second = find_day(s, pos);
        if (*DATE_formatP == 'M') {
            m = first;
            d = second;
        } else {
            d = first;
            m = second;
        }
    } else {
        if (is_digit(s[0])) {
            d = find_day(s, pos);
            if (d == 0)
                return 0;
            if (d == 20 && is_digit(s[pos]) && is_digit(s[pos + 1])) {
                // The text begins with a year such as 2024: "2024 Jan" is its first day.
                pos += 2;
                m = find_month(s, pos);
                if (m == 0)
                    return 0;
                pos = 0;
                d = 1;
            } else {
                m = find_month(s, pos);
                if (m == 0)
                    return 0;
            }
        } else {
            m = find_month(s, pos);
            if (m == 0)
                return 0;
            d = find_day(s, pos);
        }
        if (m != d && m == prev_daY && d == prev_montH && curr_edit_boXP == prev_edit_boXP) {
            // The user has just typed by name the numeric date read the other way round.
            prev_daY = prev_montH = 0;
            if (ask_switch(text))
                flip_order();
        }
    }

    int y = FindYear(s, pos);
    if (y == 0 && no_day_ok) {
        pos = 0;
        y = FindYear(s, pos);
        m = d = 0;
    }
    if ((m == 0 || d == 0) && !no_day_ok)
        return 0;
    if (y == 0 && !no_year_ok)
        return 0;
    year = y;
    month = m;
    day = d;
    if (!no_day_ok && !valid_day(*this)) {
        if (by_name)
            return 0;
        std::swap(month, day);
        if (!valid_day(*this))
            return 0;
        prev_daY = prev_montH = 0;
        if (!ask_switch(text))
            return 0;
        flip_order();
    }
    if (!by_name) {
        prev_montH = month;
        prev_daY = day;
        prev_edit_boXP = curr_edit_boXP;
    }
    if (!no_day_ok || (month && day))
        rebuild();
    else if (day == 0)
        date = year * 10000 + month * 100;
    else
        date = year * 10000 + day;
    FixFeb();
    text = u"";
    Append_date(text, true, false, false);
    return date;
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
