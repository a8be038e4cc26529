/*
 * Finds the fiscal year around a date from the month and day in year_enD. fiscal_end(date, k) does
 * the main work; a start is the day after the previous year's end, and the comparisons and
 * look-backs are built on those results.
 */
#include "foundation/dates/fiscal_year.h"

#include <algorithm>

#include "foundation/dates/tymd.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/text/tstring.h"
#include "platform/os/state_resets.h"

int year_enD = 0;
[[maybe_unused]] const bool state_reset = plat::os::keep_initial(year_enD);

namespace {

int clamped_mmdd(int32_t v) { return std::clamp((v % 10000) / 100, 1, 12) * 100 + std::clamp(v % 100, 1, 31); }

int year_end_mmdd() { return clamped_mmdd(year_enD); }

int32_t day_after(int32_t date) {
    TYmd t(date);
    t += 1;
    return t.date;
}

TYmd today() { return TYmd(0); }

} // namespace

int32_t fiscal_end(int32_t date, int k) {
    if (date == 0) {
        debug_msg(u"date=0 in fiscal_end()", 1);
        return 0;
    }
    const int e = year_end_mmdd();
    int y = get_year(date) + k;
    // A date past the year end belongs to the year ending next. With year_enD 630 and k 0,
    // 20240815 gives 20250630, and fiscal_start gives 20240701.
    if (clamped_mmdd(date) > e)
        ++y;
    return std::clamp(y, 1500, 9999) * 10000 + e;
}

int32_t fiscal_start(int32_t date, int k) {
    if (date == 0) {
        debug_msg(u"date=0 in fiscal_start()", 1);
        return 0;
    }
    return day_after(fiscal_end(date, k - 1));
}

int32_t fiscal_end(int year) {
    if (year < 1 || year > 9999)
        debug_msg(u"Invalid year in fiscal_end()", 1);
    return std::clamp(year, 1500, 9999) * 10000 + year_end_mmdd();
}

int fiscal_start_year(int32_t date, const char* caller) {
    if (date == 0) {
        TString text(u"date=0 in fiscal_start_year(");
        text << (caller ? caller : "") << u")";
        debug_msg(text.Str_ptr(), 1);
        return 0;
    }
    return get_year(day_after(fiscal_end(date, -1)));
}

bool whole_year(int32_t start, int32_t end) {
    if (start == 0 || end == 0)
        return false;
    return fiscal_start(end, 0) == start && fiscal_end(end, 0) == end;
}

bool same_fiscal(int32_t a, int32_t b) { return a != 0 && b != 0 && fiscal_end(a, 0) == fiscal_end(b, 0); }

bool is_dec_31() { return year_enD == 1231; }

int fiscal_year_ago(int days) {
    TYmd t = today();
    // 365 means one fiscal year back, not a count of days. With a calendar year end, 365 days
    // before 31 December 2024 is 1 January 2024, still in 2024, while this branch gives 2023.
    if (days == 365)
        return fiscal_end(t.date, 0) / 10000 - 1;
    t += -days;
    return fiscal_end(t.date, 0) / 10000;
}

int32_t fiscal_year_end_ago(int days) {
    TYmd t = today();
    if (days == 365)
        return fiscal_end(to_ymd(t.year - 1, t.month, t.day), 0);
    t += -days;
    return fiscal_end(t.date, 0);
}
