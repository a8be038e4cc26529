#pragma once

// What showing record fields in controls shares: the report texts, the messages handed to
// the caller, the cuts of a typed number to a variable's type, and the record hooks that
// let the record code (the undo towards the screen, the field report) reach this side.

#include <cmath>
#include <limits>

// The not-linked report's text; the operation's name and ")" follow it.
extern const char* const NOT_LINKED;
// Messages with a 12-character head for the field name, filled in place when handed out.
extern char16_t phf_too_many_msG[];
extern char16_t phf_date_msG[];

// A typed number in the variable's range: values beyond it give its nearest end, NaN gives
// 0, and the rest is cut toward zero. A plain conversion of such a value is undefined.
template <class T> T clamp_cut(double v) {
    if (std::isnan(v))
        return 0;
    constexpr double low = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double high = static_cast<double>(std::numeric_limits<T>::max());
    if (v <= low)
        return std::numeric_limits<T>::min();
    // high may round up to the first value past the range (2^63 for 64 bits).
    if (v >= high)
        return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

// Rounded to float, held within the float range.
inline float clamp_float(double v) {
    if (std::isnan(v))
        return 0.0f;
    constexpr double high = static_cast<double>(std::numeric_limits<float>::max());
    if (v >= high)
        return std::numeric_limits<float>::max();
    if (v <= -high)
        return -std::numeric_limits<float>::max();
    return static_cast<float>(v);
}

template <class T> class TListN;

// A list field's variable, which the field keeps untyped, as the list of its element type.
template <class T> TListN<T>& list_of(void* variable) { return *static_cast<TListN<T>*>(variable); }

class TControl;

// A check box or radio button: the controls whose check mark shows a bool.
bool is_button_control(const TControl* control);

// The record hooks of a program whose records show fields on screen: the undo of a record
// change copies to the controls, and a field's report names its attribute list's choices.
void install_screen_fields();
