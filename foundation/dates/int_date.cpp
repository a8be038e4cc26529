/*
 * Packs and unpacks yyyymmdd integers by plain arithmetic, turning to TYmd only where today's date
 * or a step over days is needed.
 */
#include "foundation/dates/int_date.h"

#include <algorithm>

#include "foundation/dates/tymd.h"

const int month_sizE[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t to_ymd(int year, int month, int day) {
    const int32_t y = year == 0 ? 0 : std::clamp(year, 1500, 9999) * 10000;
    return y + std::clamp(month, 1, 12) * 100 + std::clamp(day, 1, 31);
}

int32_t to_h_ymd(int year, int month, int day) { return year * 10000 + month * 100 + day; }

int get_year(int32_t date) { return date / 10000; }
int get_month_day(int32_t date) { return date % 10000; }
int get_month(int32_t date) { return std::clamp((date % 10000) / 100, 1, 12); }
int get_day(int32_t date) { return date % 100; }

bool is_last_day(int32_t date) { return get_day(date) == month_sizE[get_month(date)]; }

int age(int32_t birth, int32_t date) {
    if (birth == 0)
        return 9999;
    if (birth < 10000)
        return 2000;
    if (date == 0)
        date = TYmd(0).date;
    // The month and day digits borrow from the year until the birthday: 20240304 - 19900305 =
    // 339999 gives 33, and a day later 340000 gives 34.
    return (date - birth) / 10000;
}

bool is_ago(int32_t date, int n) {
    TYmd today(0);
    TYmd earliest(0);
    earliest += -n;
    return date <= today.date && date >= earliest.date;
}
