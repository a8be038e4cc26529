/*
 * Calendar arithmetic on TYmd, which keeps year, month and day beside the packed integer in date.
 * Assignment normalises an incoming integer; +=, AddMonth, AddYear and Month1st change the fields
 * and then call rebuild() to bring date into step. Each object has its own month_size table, whose
 * February FixFeb sets for the current year, so it has to run after a year change before that slot
 * is read.
 */
#include "foundation/dates/tymd.h"

#include <algorithm>
#include <string>

#include "foundation/dates/date_locale.h"
#include "foundation/diag/messages.h"
#include "foundation/text/tstring.h"
#include "platform/os/clock.h"

namespace {

int sign_of(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// The year with the given number of years moved, month and day as they stand.
int32_t shifted_year(const TYmd& t, int years) { return to_ymd(t.year + years, t.month, t.day); }

} // namespace

TYmd::TYmd(int32_t d) {
    // The table must be filled before the assignment below, which checks the day against it.
    std::copy(month_sizE + 1, month_sizE + 13, month_size + 1);
    *this = d;
}

void TYmd::set_today() {
    plat::os::TLocalTime now;
    std::string error;
    const bool ok = plat::os::local_time(plat::os::now(), now, &error);
    if (!ok || now.year == 0 || now.month == 0 || now.day == 0) {
        TString text(u"Problem with computer clock:\n   ");
        text << error.c_str() << u"\nYear=" << now.year << u" Month=" << now.month << u" Day=" << now.day
             << u" yyyymmdd=" << to_h_ymd(now.year, now.month, now.day);
        // A failed or zero clock reading is reported, and work goes on with 1 December 2014.
        info_box(text.Str_ptr(), nullptr);
        clock_year = year = 2014;
        month = 12;
        day = 1;
        return;
    }
    clock_year = year = now.year;
    month = now.month;
    day = now.day;
}

int32_t& TYmd::operator=(int32_t d) {
    if (d <= 0) {
        set_today();
    } else {
        clock_year = 0;
        year = d / 10000;
        const int mmdd = d % 10000;
        // Short years count from 1900: 240315 has year 24 and becomes 1924, 1240315 has year 124
        // and becomes 2024. Year 0, as in a bare mmdd, passes through.
        if (year >= 1 && year <= 200)
            year += 1900;
        else if (year > 200 && year < 1500)
            year = 1500;
        if (mmdd == 0) {
            month = day = 0;
        } else {
            month = std::clamp(mmdd / 100, 1, 12);
            day = d % 100;
            // February must fit the new year before the day is checked: 20240229 is kept, while
            // 20230229 falls back to day 1.
            FixFeb();
            if (day < 1 || day > month_size[month])
                day = 1;
        }
    }
    kind = 'G';
    rebuild();
    FixFeb();
    return date;
}

void TYmd::FixFeb() { month_size[2] = is_leap_year(year) ? 29 : 28; }

bool TYmd::DayOk() {
    FixFeb();
    return month >= 1 && month <= 12 && day >= 1 && day <= month_size[month];
}

// Carries the surplus month by month: 30 January 2024 plus 31 is day 61, less 31 and then 29,
// giving 1 March. Going back, the month moves first and its length is added after, so 1 March 2024
// less one day is 29 February.
TYmd& TYmd::operator+=(int n) {
    day += n;
    while (day > month_length(month)) {
        day -= month_length(month);
        if (++month > 12) {
            month = 1;
            ++year;
            FixFeb();
        }
    }
    while (day < 1) {
        if (--month < 1) {
            month = 12;
            --year;
            FixFeb();
        }
        day += month_length(month);
    }
    rebuild();
    return *this;
}

void TYmd::AddYear(int n) {
    year += n;
    rebuild();
}

int32_t TYmd::SetYear(int n) {
    year = n;
    return date;
}

void TYmd::AddMonth(int n) {
    const int old_day = day;
    const int old_length = month_length(month);
    month += n;
    if (month > 12) {
        year += (month - 1) / 12;
        month = (month - 1) % 12 + 1;
    } else if (month < 1) {
        const int back = (12 - month) / 12;
        year -= back;
        month += 12 * back;
    }
    FixFeb();
    // The last day of a month stays the last day: 30 April plus one month is 31 May, and 31
    // January 2024 plus one is 29 February.
    if (old_day == old_length || day > month_size[month])
        day = month_size[month];
    rebuild();
}

int32_t TYmd::Month1st() {
    day = 1;
    rebuild();
    return date;
}

int32_t TYmd::MonthEnd() const {
    const int m = std::clamp(month, 1, 12);
    return to_ymd(year, m, month_size[m]);
}

// Completed years from this date to d, negative when d is earlier: from 20200315, 20240314 gives 3
// and 20240315 gives 4.
int TYmd::YearDiff(int32_t d) const {
    const TYmd t(d);
    if (t.date == date)
        return 0;
    // Each candidate is tried from the year span down, so the loop ends even where the
    // rebuild clamps a year into 1500..9999.
    const int span = std::abs(t.year - year) + 1;
    if (t.date > date) {
        for (int k = span; k > 0; --k)
            if (shifted_year(t, -k) >= date)
                return k;
        return 0;
    }
    for (int k = span; k > 0; --k)
        if (shifted_year(t, k) <= date)
            return -k;
    return 0;
}

int TYmd::MonthDiff(int32_t d) const {
    TYmd t(d);
    // A later end date counts as included, so 1 to 31 January is one month. Otherwise only the
    // calendar months are compared.
    if (date < t.date)
        t += 1;
    return (t.year - year) * 12 + t.month - month;
}

int TYmd::HalfMonthDiff(int32_t d) const {
    const TYmd target(d);
    // Counted from the earlier date: the count from the later one would give a date two
    // half-months from itself and a month back as none.
    if (target.date == date)
        return 0;
    if (target.date < date)
        return -target.HalfMonthDiff(date);
    const int32_t end = target.MonthEnd();
    const int m = MonthDiff(end);
    // This is 1 by now, because equal and earlier targets have already returned. From 1 January
    // 2024, the 10th gives 0, the 15th gives 1 and the 31st gives 2.
    const int s = sign_of(target.date - date);
    int r = 2 * m;
    if (day > 15)
        r -= s;
    if (target.day > 14) {
        if (target.date < end)
            r -= s;
    } else {
        r -= 2 * s;
    }
    return r;
}

int TYmd::WeekDiff(int32_t d, bool six_days_complete) const {
    const TYmd t(d);
    const int n = std::abs(DayDiff(t.date, false));
    const int weeks = six_days_complete ? (n + 1) / 7 : n / 7;
    return t.date < date ? -weeks : weeks;
}

// Walks one day at a time from the earlier date, leaving that day out and counting the later one:
// Friday to Monday is 3 days, or 1 business day. Dates below 15000101, 0 included, give -9999.
int TYmd::DayDiff(int32_t d, bool business) const {
    if (d < 15000101)
        return -9999;
    const TYmd target(d);
    const bool forward = target.date >= date;
    TYmd from = forward ? *this : target;
    const int32_t until = forward ? target.date : date;
    int count = 0;
    while (from.date < until) {
        from += 1;
        const int w = from.DayWeek();
        if (!business || (w >= 2 && w <= 6))
            ++count;
    }
    return forward ? count : -count;
}

// 1 is Sunday and 7 Saturday. January and February count with the previous year, which puts the
// leap day last: 1 January 2024 sums to 2023 + 505 - 20 + 5 + 0 + 1 = 2514, remainder 1, so 2, a
// Monday.
int TYmd::DayWeek() const {
    if (year < 1989)
        return 0;
    static const int offset[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    const int m = std::clamp(month, 1, 12);
    const int d = std::clamp(day, 1, 31);
    const int y = m < 3 ? year - 1 : year;
    return (y + y / 4 - y / 100 + y / 400 + offset[m - 1] + d) % 7 + 1;
}

void TYmd::AddBusinessDays(int n) {
    if (n == 0)
        return;
    const int step = n > 0 ? 1 : -1;
    int counted = 0;
    while (counted < std::abs(n)) {
        *this += step;
        // No day before 1989 counts, so a move backwards ends once it passes 1 January 1989.
        if (step < 0 && year < 1989)
            return;
        const int w = DayWeek();
        if (w >= 2 && w <= 6)
            ++counted;
    }
}

const char16_t* TYmd::Mth_name(int n) const {
    ensure_months();
    int m = (month + n - 1) % 12;
    // The remainder is negative for a negative left side: n = -1 in January gives -1, then 11, and
    // so slot 12.
    if (m < 0)
        m += 12;
    return month_namE[m + 1];
}
