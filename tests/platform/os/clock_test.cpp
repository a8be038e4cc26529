/*
 * Checks the clock, local time and time locale functions, mostly through overrides that replace
 * the real clock, UTC offset or locale. An override outlasts the call that sets it, so the tests
 * that set one clear it with nullopt at their end; otherwise later tests would read it.
 */
#include "platform/os/clock.h"

#include <gtest/gtest.h>

namespace {

using namespace plat::os;

TEST(Clock, OverridesFixNowAndTicksUntilCleared) {
    set_test_now(1704456000);
    // Sixteen ticks before a 32-bit counter wraps, so the value must come back without loss of its
    // high bits.
    set_test_tick_count(0xFFFFFFF0u);
    EXPECT_EQ(now(), 1704456000);
    EXPECT_EQ(tick_count(), 0xFFFFFFF0u);
    set_test_now(std::nullopt);
    set_test_tick_count(std::nullopt);
    EXPECT_GT(now(), 1704456000); // the real clock is past 2024
    const uint32_t a = tick_count();
    const uint32_t b = tick_count();
    // Unsigned subtraction stays right across a wrap: from 0xFFFFFFFF to 1 it gives 2. A step back
    // by one would give 4294967295 and fail.
    EXPECT_LT(static_cast<uint32_t>(b - a), 1000u); // monotonic: never steps back
}

TEST(Clock, LocalTimeFollowsTheFixedOffset) {
    struct Case {
        int64_t t;
        int offset;
        TLocalTime want;
    };
    // The last number is the weekday counted from Sunday as 0: Friday is 5, and 1 January 1970, a
    // Thursday, is 4.
    const Case cases[] = {
        {1704456000, 0, {2024, 1, 5, 12, 0, 0, 5}},            // Fri 5 Jan 2024 12:00 UTC
        {1704456000, 13 * 3600, {2024, 1, 6, 1, 0, 0, 6}},     // next day east of UTC
        {1709164800 + 59, -3600, {2024, 2, 28, 23, 0, 59, 3}}, // 29 Feb 00:00:59 UTC, one hour west
        {0, 0, {1970, 1, 1, 0, 0, 0, 4}},
    };
    for (const Case& c : cases) {
        set_test_utc_offset(c.offset);
        TLocalTime lt;
        ASSERT_TRUE(local_time(c.t, lt));
        EXPECT_EQ(lt.year, c.want.year) << c.t;
        EXPECT_EQ(lt.month, c.want.month) << c.t;
        EXPECT_EQ(lt.day, c.want.day) << c.t;
        EXPECT_EQ(lt.hour, c.want.hour) << c.t;
        EXPECT_EQ(lt.minute, c.want.minute) << c.t;
        EXPECT_EQ(lt.second, c.want.second) << c.t;
        EXPECT_EQ(lt.weekday, c.want.weekday) << c.t;
    }
    set_test_utc_offset(std::nullopt);
}

TEST(Clock, LocalTimeRefusesAnUnrepresentableYear) {
    set_test_utc_offset(0);
    TLocalTime lt;
    std::string error;
    // INT64_MAX seconds is about 292 billion years, more than a 32-bit year can hold.
    EXPECT_FALSE(local_time(INT64_MAX, lt, &error));
    EXPECT_FALSE(error.empty());
    set_test_utc_offset(std::nullopt);
}

TEST(TimeLocale, CLocaleIsEnglishMonthFirstTwentyFourHour) {
    const auto c = named_time_locale("C");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->long_month[0], u"January");
    EXPECT_EQ(c->short_month[8], u"Sep");
    EXPECT_EQ(c->date_format, "%m/%d/%y");
    EXPECT_EQ(c->time_format, "%H:%M:%S");
    EXPECT_FALSE(named_time_locale("xx_NOWHERE.UTF-8"));
}

TEST(TimeLocale, TestOverrideReplacesTheEnvironment) {
    TTimeLocale fr;
    fr.long_month[0] = u"janvier";
    fr.short_month[0] = u"janv.";
    fr.date_format = "%d/%m/%Y";
    fr.time_format = "%T";
    set_test_time_locale(fr);
    EXPECT_EQ(time_locale().long_month[0], u"janvier");
    EXPECT_EQ(time_locale().date_format, "%d/%m/%Y");
    set_test_time_locale(std::nullopt);
    // The name depends on the machine's locale, so the test only asks that there is one.
    EXPECT_FALSE(time_locale().long_month[0].empty());
}

} // namespace
