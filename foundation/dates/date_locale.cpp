/*
 * Turns the locale data of the platform layer into month names, a day/month order and a time
 * pattern. The names are copied into fixed buffers, once through ensure_months or anew with each
 * init_months, and forget_months makes the next ensure_months read them again. Order and time
 * pattern are not kept: each call expands the locale's format string and looks for the conversions
 * in it.
 */
#include "foundation/dates/date_locale.h"

#include <string>

#include "platform/os/clock.h"
#include "platform/os/state_resets.h"

namespace {

constexpr int MONTH_NAME_LEN = 20;
// Slot 0 stays empty so that month numbers index directly; the extra character holds the closing
// zero.
char16_t month_buffeR[13][MONTH_NAME_LEN + 1] = {};
bool months_readY = false;

// Folds ASCII letters only; accented letters must match exactly.
char16_t fold(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

bool equal_no_case(const std::u16string& a, const char16_t* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    // Both texts must end together, so a mere beginning such as "Janv" does not match.
    return i == a.size() && !b[i];
}

// A null name leaves the slot empty, and a longer one is cut to 20 characters.
void put_name(int slot, const char16_t* name) {
    int i = 0;
    for (; name && name[i] && i < MONTH_NAME_LEN; ++i)
        month_buffeR[slot][i] = name[i];
    month_buffeR[slot][i] = 0;
}

// The expansion of the composite conversions that glibc's formats use.
std::string expanded(const std::string& format) {
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        std::size_t j = i + 1;
        // Flags and modifiers are dropped, so "%-d" becomes "%d"; first_conversion relies on the
        // letter following the percent sign directly.
        while (j < format.size() && (format[j] == 'E' || format[j] == 'O' || format[j] == '-' || format[j] == '_' ||
                                     format[j] == '0' || format[j] == '^' || format[j] == '#'))
            ++j;
        if (j >= format.size())
            break;
        switch (format[j]) {
        case 'D': out += "%m/%d/%y"; break;
        case 'F': out += "%Y-%m-%d"; break;
        case 'r': out += "%I:%M:%S %p"; break;
        case 'T': out += "%H:%M:%S"; break;
        case 'R': out += "%H:%M"; break;
        default:
            out += '%';
            out += format[j];
            break;
        }
        i = j;
    }
    return out;
}

// Position of the first conversion among `letters`, or npos.
std::size_t first_conversion(const std::string& format, const char* letters) {
    for (std::size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        if (std::string(letters).find(format[i + 1]) != std::string::npos)
            return i;
        // Steps over the conversion's letter, so in "%%d" the second percent sign does not start a
        // "%d".
        ++i;
    }
    return std::string::npos;
}

} // namespace

char16_t* month_namE[13] = {month_buffeR[0],  month_buffeR[1],  month_buffeR[2], month_buffeR[3], month_buffeR[4],
                            month_buffeR[5],  month_buffeR[6],  month_buffeR[7], month_buffeR[8], month_buffeR[9],
                            month_buffeR[10], month_buffeR[11], month_buffeR[12]};

// Each has at least three letters before its full stop or end, as many as find_month compares in
// an English locale.
const char16_t* const english_month_namE[13] = {u"",     u"Jan.", u"Feb.",  u"Mar.", u"Apr.", u"May", u"June",
                                                u"July", u"Aug.", u"Sept.", u"Oct.", u"Nov.", u"Dec."};

const char16_t* const dweek_namE[8] = {u"?", u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};

bool is_english() { return plat::os::time_locale().long_month[0] == u"January"; }

bool is_french() { return equal_no_case(plat::os::time_locale().long_month[0], u"Janvier"); }

void init_months() {
    months_readY = true;
    const bool english = is_english();
    const auto& locale = plat::os::time_locale();
    for (int m = 1; m <= 12; ++m)
        put_name(m, english ? english_month_namE[m] : locale.short_month[m - 1].c_str());
}

void forget_months() {
    // Clearing the flag is what makes ensure_months fill the slots again; until then the names
    // read as empty.
    months_readY = false;
    for (auto& name : month_buffeR)
        name[0] = 0;
}
[[maybe_unused]] const bool months_reset = plat::os::add_state_reset(forget_months);

void ensure_months() {
    if (!months_readY)
        init_months();
}

const char16_t* locale_long_month(int month) {
    if (month < 1 || month > 12)
        return u"";
    return plat::os::time_locale().long_month[month - 1].c_str();
}

bool locale_day_first() {
    const std::string format = expanded(plat::os::time_locale().date_format);
    const std::size_t d = first_conversion(format, "de");
    const std::size_t m = first_conversion(format, "mbBh");
    // "%d.%m.%Y" has the day at 0 and the month at 3, so true; "%D" expands to "%m/%d/%y" and
    // gives false. A format without a day gives false.
    return d != std::string::npos && (m == std::string::npos || d < m);
}

const char16_t* locale_short_time_format() {
    const std::string format = expanded(plat::os::time_locale().time_format);
    const bool twelve = first_conversion(format, "IlpP") != std::string::npos;
    const bool zero = first_conversion(format, "IH") != std::string::npos;
    if (twelve)
        return zero ? u"hh:mm AMPM" : u"h:mm AMPM";
    return zero ? u"HH:mm" : u"H:mm";
}
