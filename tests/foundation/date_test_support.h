/*
 * Gives date tests fixed surroundings: the fixture overrides the clock, the zone offset and the
 * time locale, and resets the globals that the date code shares. Locales are built by value, so a
 * test can alter one before it passes it to use_locale, which also renews the month names. A
 * fixture that overrides SetUp or TearDown has to call the base version too, or these settings are
 * missing or outlast the test.
 */
#pragma once

// A fixed world for date tests: the clock at 10 March 2026 14:07 UTC, the zone at UTC, an
// English locale with the month first (or another one a test installs), month names set up.

#include <gtest/gtest.h>

#include <ctime>

#include "foundation/dates/date_locale.h"
#include "foundation/dates/date_parse.h"
#include "foundation/dates/date_text.h"
#include "platform/os/clock.h"

// tm counts years from 1900 and months from 0. timegm reads the fields as UTC, where mktime would
// apply the machine's own zone.
inline int64_t utc_seconds(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    tm.tm_hour = hh;
    tm.tm_min = mm;
    tm.tm_sec = ss;
    return static_cast<int64_t>(timegm(&tm));
}

// Both formats are strftime patterns, and %r is a twelve-hour time with am or pm.
inline plat::os::TTimeLocale english_locale(const char* date_format = "%m/%d/%Y", const char* time_format = "%r") {
    static const char16_t* const long_names[12] = {u"January",   u"February", u"March",    u"April",
                                                   u"May",       u"June",     u"July",     u"August",
                                                   u"September", u"October",  u"November", u"December"};
    static const char16_t* const short_names[12] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                    u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
    plat::os::TTimeLocale locale;
    for (int i = 0; i < 12; ++i) {
        locale.long_month[i] = long_names[i];
        locale.short_month[i] = short_names[i];
    }
    locale.date_format = date_format;
    locale.time_format = time_format;
    return locale;
}

// Differs from the English locale in what the formatters look at: day first, a 24-hour time, and
// short names with accents, uneven lengths and sometimes no dot.
inline plat::os::TTimeLocale french_locale() {
    static const char16_t* const long_names[12] = {u"janvier",   u"février", u"mars",     u"avril",
                                                   u"mai",       u"juin",    u"juillet",  u"août",
                                                   u"septembre", u"octobre", u"novembre", u"décembre"};
    static const char16_t* const short_names[12] = {u"janv.", u"févr.", u"mars",  u"avr.", u"mai",  u"juin",
                                                    u"juil.", u"août",  u"sept.", u"oct.", u"nov.", u"déc."};
    plat::os::TTimeLocale locale;
    for (int i = 0; i < 12; ++i) {
        locale.long_month[i] = long_names[i];
        locale.short_month[i] = short_names[i];
    }
    locale.date_format = "%d/%m/%Y";
    locale.time_format = "%T";
    return locale;
}

class FixedDateWorld : public ::testing::Test {
protected:
    void SetUp() override {
        plat::os::set_test_now(utc_seconds(2026, 3, 10, 14, 7));
        plat::os::set_test_utc_offset(0);
        use_locale(english_locale());
        show_date_formaT = ' ';
        DATE_formatP = nullptr;
        prev_daY = prev_montH = 0;
        prev_edit_boXP = curr_edit_boXP = nullptr;
    }
    void TearDown() override {
        // An empty optional lifts the override, so the fixed time does not reach tests outside
        // this fixture.
        plat::os::set_test_now(std::nullopt);
        plat::os::set_test_utc_offset(std::nullopt);
        plat::os::set_test_time_locale(std::nullopt);
        DATE_formatP = nullptr;
        show_date_formaT = ' ';
    }
    void use_locale(const plat::os::TTimeLocale& locale) {
        plat::os::set_test_time_locale(locale);
        // Has to follow the line above: the names are taken from the locale in force, and would
        // otherwise stay those of the previous one.
        init_months();
    }
};
