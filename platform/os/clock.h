#pragma once

// Clocks and the calendar conventions of the user's locale. Everything that asks "what time
// is it" goes through here, so tests can fix today, the tick count, the zone and the locale.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace plat::os {

// Seconds since 1970-01-01 UTC.
int64_t now();
// Fixes now() for tests; an empty value gives the real clock back.
void set_test_now(std::optional<int64_t> seconds);

// Milliseconds of the monotonic clock, wrapping at 2^32 like the tick count the system tests.
uint32_t tick_count();
void set_test_tick_count(std::optional<uint32_t> ms);

// A time broken down in the local zone.
struct TLocalTime {
    int year = 0;    // four digits
    int month = 0;   // 1..12
    int day = 0;     // 1..31
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int second = 0;  // 0..60
    int weekday = 0; // 0 Sunday .. 6 Saturday
};

// Converts seconds since the epoch to local time. False (with a reason in `error` when given)
// when the conversion fails.
bool local_time(int64_t seconds, TLocalTime& out, std::string* error = nullptr);
// Pins the local zone to a fixed offset east of UTC for tests; empty follows TZ again.
void set_test_utc_offset(std::optional<int> seconds_east);

// What the locale's LC_TIME category says about dates: month names and the date and time
// forms of nl_langinfo (D_FMT, T_FMT), names decoded from UTF-8.
struct TTimeLocale {
    std::array<std::u16string, 12> long_month;
    std::array<std::u16string, 12> short_month;
    std::string date_format; // e.g. "%m/%d/%Y"
    std::string time_format; // e.g. "%r"
};

// The locale of the environment (LC_ALL, LC_TIME, LANG), read once; the C locale when the
// named one is not installed.
const TTimeLocale& time_locale();
void set_test_time_locale(std::optional<TTimeLocale> locale);
// The conventions of a named locale ("C", "en_US.UTF-8"); empty when it is not installed.
std::optional<TTimeLocale> named_time_locale(const char* name);

} // namespace plat::os
