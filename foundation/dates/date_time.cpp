/*
 * Breaks a time stamp into local date and clock fields, writes the time of day, reads file
 * modification times and moves dates to and from edit controls. In TDateNTime the seconds in time
 * are the source: the constructors, SetDate and += set them and call fill(), which derives the
 * other fields, so assigning time directly leaves those fields stale. mod_date turns the result of
 * mod_time into local fields through the same class.
 */
#include "foundation/dates/date_time.h"

#include <algorithm>
#include <string>

#include "foundation/dates/date_locale.h"
#include "foundation/dates/date_text.h"
#include "foundation/dates/int_date.h"
#include "foundation/dates/tymd.h"
#include "foundation/text/tstring.h"
#include "foundation/text/utf_codec.h"
#include "foundation/ui/ui_service.h"
#include "platform/os/clock.h"
#include "platform/os/file_ops.h"

namespace {

// Tries each start in turn and folds only a to z. The test of text[i + k] stops the inner loop at
// the terminator, so a part longer than the rest is not read past the end.
bool contains_no_case(const char16_t* text, const char16_t* part) {
    const auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
    for (int i = 0; text[i]; ++i) {
        int k = 0;
        while (part[k] && text[i + k] && fold(text[i + k]) == fold(part[k]))
            ++k;
        if (!part[k])
            return true;
    }
    return false;
}

std::string path_bytes(const char16_t* path) {
    const int n = static_cast<int>(std::char_traits<char16_t>::length(path));
    // The first call has no output buffer and only yields the byte count; the second fills the
    // string sized from it. path must not be null, which both callers check beforehand.
    std::string bytes(static_cast<std::size_t>(utf::encode_utf8(path, n, nullptr)), '\0');
    utf::encode_utf8(path, n, bytes.data());
    return bytes;
}

} // namespace

TDateNTime::TDateNTime() : time(plat::os::now()) { fill(); }

TDateNTime::TDateNTime(long long t) : time(t) { fill(); }

void TDateNTime::SetDate(long long t) {
    time = t;
    fill();
}

TDateNTime& TDateNTime::operator+=(long long seconds) {
    time += seconds;
    fill();
    return *this;
}

void TDateNTime::fill() {
    plat::os::TLocalTime lt;
    if (!plat::os::local_time(time, lt))
        lt = plat::os::TLocalTime{};
    year = lt.year;
    month = lt.month;
    day = lt.day;
    hour24 = lt.hour;
    minute = lt.minute;
    second = lt.second;
    am_pm = hour24 < 12 ? "am" : "pm";
    // Hours 0 and 12 both show as 12, told apart by am_pm; 13 becomes 1.
    hour12 = hour24 % 12 == 0 ? 12 : hour24 % 12;
}

int32_t TDateNTime::GetYmd() const { return to_ymd(year, month, day); }

// Rebuilds the 24-hour value from hour12 and am_pm: 2:07pm is 207 + 1200 = 1407, 12:30am is 1230 -
// 1200 = 30, and 12:30pm stays 1230.
int TDateNTime::GetHM() const {
    int hm = hour12 * 100 + minute;
    const bool pm = am_pm[0] == 'p';
    if (pm && hour12 < 12)
        hm += 1200;
    if (!pm && hour12 == 12)
        hm -= 1200;
    return hm;
}

bool TDateNTime::operator<(const TDateNTime& other) const { return GetYmd() < other.GetYmd(); }

TString& TDateNTime::AppendTime(TString& text) const {
    const char16_t* format = locale_short_time_format();
    const bool zero = contains_no_case(format, u"hh:");
    const int hour = contains_no_case(format, u"AMPM") ? hour12 : hour24;
    if (zero && hour <= 9)
        text << u'0';
    text << hour << u':';
    if (minute < 10)
        text << u'0';
    text << minute;
    if (contains_no_case(format, u"AMPM"))
        text << am_pm;
    return text;
}

TString& append_now(TString& text) { return TDateNTime().AppendTime(text); }

long long mod_time(const char16_t* path) {
    if (!path || !path[0])
        return 0;
    plat::os::TFileInfo info;
    if (!plat::os::file_info(path_bytes(path), info).ok() || !info.exists)
        return 0;
    // Whole seconds, rounded down also before 1970.
    const long long ns = info.mtime_ns;
    // Plain division would round towards zero: one nanosecond before 1970 must give -1, not 0.
    return ns >= 0 ? ns / 1000000000LL : -((-ns + 999999999LL) / 1000000000LL);
}

int32_t mod_date(const char16_t* path, int* hhmm) {
    if (!path || !path[0])
        return 0;
    plat::os::TFileInfo info;
    // Queried here as well as in mod_time, because a 0 from mod_time could also be a file stamped
    // exactly at the epoch. On failure *hhmm is left unwritten.
    if (!plat::os::file_info(path_bytes(path), info).ok() || !info.exists)
        return 0;
    const TDateNTime stamp(mod_time(path));
    if (hhmm)
        *hhmm = stamp.hour24 * 100 + stamp.minute;
    const int year = stamp.year < 1990 ? stamp.year + 100 : stamp.year;
    return to_ymd(year, stamp.month, stamp.day);
}

TString& add2digits(TString& text, int n) {
    n = std::clamp(n, 0, 9999);
    if (n < 10)
        text << u'0';
    return text << n;
}

void set_date_item(TControl* control, int32_t& date, bool allow_zero) {
    TString text;
    if (date == NO_DATE_KNOWN)
        text = UNKNOWN_DATE;
    else if (date > 0 || allow_zero)
        set_date(text, date, true, allow_zero);
    else
        text = INV_DATE;
    ui().set_item(control, text.Str_ptr(), u"set_date_item");
}

int32_t get_date_item(TControl* control, bool no_year_ok, char kind, bool no_day_ok) {
    TString text;
    ui().get_string_item(text, control, true);
    TYmd t(0);
    // Set after construction, since assigning a date to a TYmd puts 'G' into kind.
    t.kind = kind;
    return t.Get_date(text, no_year_ok, no_day_ok);
}
