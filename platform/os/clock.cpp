/*
 * Supplies wall time, a millisecond tick, local calendar fields and the locale's month names and
 * formats. Each of these first looks at its own test override in a file-level optional and asks
 * the system only when that is empty; passing nullopt to the setter brings the system value back.
 * Locale texts are copied out of a temporary locale object, with month names turned into UTF-16,
 * so the results outlive that object. The overrides are plain shared variables without a lock.
 */
#include "platform/os/clock.h"

#include "platform/os/state_resets.h"

#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace plat::os {

namespace {

std::optional<int64_t> test_noW;
std::optional<uint32_t> test_tickS;
std::optional<int> test_offseT;
std::optional<TTimeLocale> test_localE;
// A test's fixed clock, zone or locale goes when the test ends.
[[maybe_unused]] const bool clock_reset = keep_initial(test_noW, test_tickS, test_offseT, test_localE);

// Month names come in the locale's code set; every locale we meet is UTF-8 or plain ASCII.
// A byte that does not form valid UTF-8 is taken as Latin-1 rather than dropped.
std::u16string decode(const char* s) {
    std::u16string out;
    if (!s)
        return out;
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        const unsigned c = *p;
        // Number of continuation bytes the lead byte calls for: C3 wants one, E2 two, F0 three. A
        // stray continuation byte, C0 and C1 get 0 and go out as Latin-1.
        int extra = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
        if (c < 0x80 || extra == 0) {
            out += static_cast<char16_t>(c);
            ++p;
            continue;
        }
        // The mask keeps the payload bits of the lead byte, 0x1F, 0x0F or 0x07 for one, two or
        // three more bytes. For C3 A9 that is 3, then (3 << 6) | 0x29 = U+00E9.
        char32_t cp = c & (0x3F >> extra);
        bool valid = true;
        for (int i = 1; i <= extra; ++i) {
            // The terminating zero fails this test as well, so a sequence cut short at the end of
            // the string never reads past it.
            if ((p[i] & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (!valid || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out += static_cast<char16_t>(c);
            // Only the lead byte is consumed; the bytes after it are examined afresh and may start
            // a valid sequence.
            ++p;
            continue;
        }
        if (cp >= 0x10000) {
            // Beyond the 16-bit range a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600,
            // which gives D83D and DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        p += extra + 1;
    }
    return out;
}

TTimeLocale read_locale(locale_t loc) {
    // POSIX does not promise that these constants are consecutive, so each is listed; index 0 is
    // January.
    static const nl_item long_items[12] = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                           MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
    static const nl_item short_items[12] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                            ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
    TTimeLocale result;
    for (int i = 0; i < 12; ++i) {
        result.long_month[i] = decode(nl_langinfo_l(long_items[i], loc));
        result.short_month[i] = decode(nl_langinfo_l(short_items[i], loc));
    }
    const char* d = nl_langinfo_l(D_FMT, loc);
    const char* t = nl_langinfo_l(T_FMT, loc);
    // The strings belong to the locale object and must be copied before the caller frees it.
    result.date_format = d ? d : "";
    result.time_format = t ? t : "";
    return result;
}

TTimeLocale environment_locale() {
    // newlocale with "" reads the environment without touching the process locale.
    locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    // newlocale fails when the environment names a locale that is not installed; "C" is there on
    // every system.
    if (!loc)
        loc = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
    TTimeLocale result = read_locale(loc);
    freelocale(loc);
    return result;
}

} // namespace

int64_t now() {
    if (test_noW)
        return *test_noW;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec);
}

void set_test_now(std::optional<int64_t> seconds) { test_noW = seconds; }

uint32_t tick_count() {
    if (test_tickS)
        return *test_tickS;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const auto ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    // The cut to 32 bits wraps after about 49.7 days. Unsigned subtraction still gives the right
    // interval across one wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    return static_cast<uint32_t>(ms);
}

void set_test_tick_count(std::optional<uint32_t> ms) { test_tickS = ms; }

bool local_time(int64_t seconds, TLocalTime& out, std::string* error) {
    std::tm tm{};
    std::tm* ok = nullptr;
    if (test_offseT) {
        // With the shift added beforehand, UTC conversion yields local fields: second 0 with an
        // offset of 3600 reads 01:00 on 1 January 1970.
        const auto t = static_cast<time_t>(seconds + *test_offseT);
        ok = gmtime_r(&t, &tm);
    } else {
        // localtime_r need not read TZ again; tzset makes a changed zone count.
        tzset();
        const auto t = static_cast<time_t>(seconds);
        ok = localtime_r(&t, &tm);
    }
    // Conversion fails when the year does not fit an int; the output is then reset, so no earlier
    // value remains in it.
    if (!ok) {
        if (error)
            *error = std::strerror(errno ? errno : EOVERFLOW);
        out = TLocalTime{};
        return false;
    }
    // tm counts years from 1900 and months from 0, so 126 and 0 become 2026 and 1. The weekday
    // stays as it is, with 0 for Sunday.
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = tm.tm_sec;
    out.weekday = tm.tm_wday;
    return true;
}

void set_test_utc_offset(std::optional<int> seconds_east) { test_offseT = seconds_east; }

const TTimeLocale& time_locale() {
    if (test_localE)
        return *test_localE;
    // Read once, at the first call without an override; later changes to the environment have no
    // effect. A reference to the test locale, by contrast, must not be kept past the next
    // set_test_time_locale.
    static const TTimeLocale environment = environment_locale();
    return environment;
}

void set_test_time_locale(std::optional<TTimeLocale> locale) { test_localE = std::move(locale); }

std::optional<TTimeLocale> named_time_locale(const char* name) {
    // A null name means "C", while an empty one makes newlocale read the environment.
    locale_t loc = newlocale(LC_TIME_MASK, name ? name : "C", static_cast<locale_t>(nullptr));
    if (!loc)
        return std::nullopt;
    TTimeLocale result = read_locale(loc);
    freelocale(loc);
    return result;
}

} // namespace plat::os
