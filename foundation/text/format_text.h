#pragma once

// A bounded printf-style formatter for wide texts. The C runtime's wide printf on Linux
// reads "%s" as an 8-bit text and follows the locale; this one takes "%s" and "%ls" as
// wide texts, "%hs" as 8-bit text, and writes numbers the same way everywhere.
// Supported: flags "-+ 0#", width, precision, length modifiers (ignored), and the
// conversions d i u x X o c s f F e E g G %.

#include <cstdint>
#include <initializer_list>

#include "foundation/text/tstring.h"

class TFormatArg {
public:
    enum class Kind { signed_int, unsigned_int, floating, wide_text, narrow_text };
    TFormatArg(int v) : kind_(Kind::signed_int), i_(v) {}
    TFormatArg(long v) : kind_(Kind::signed_int), i_(v) {}
    TFormatArg(long long v) : kind_(Kind::signed_int), i_(v) {}
    TFormatArg(unsigned v) : kind_(Kind::unsigned_int), u_(v) {}
    TFormatArg(unsigned long v) : kind_(Kind::unsigned_int), u_(v) {}
    TFormatArg(unsigned long long v) : kind_(Kind::unsigned_int), u_(v) {}
    TFormatArg(double v) : kind_(Kind::floating), d_(v) {}
    TFormatArg(const char16_t* s) : kind_(Kind::wide_text), w_(s) {}
    TFormatArg(const char* s) : kind_(Kind::narrow_text), n_(s) {}

    Kind kind() const { return kind_; }
    long long as_signed() const;
    unsigned long long as_unsigned() const;
    double as_double() const;
    const char16_t* wide() const { return kind_ == Kind::wide_text ? w_ : nullptr; }
    const char* narrow() const { return kind_ == Kind::narrow_text ? n_ : nullptr; }

private:
    Kind kind_;
    union {
        long long i_;
        unsigned long long u_;
        double d_;
        const char16_t* w_;
        const char* n_;
    };
};

// Appends the formatted text to `out` and returns it. A conversion without its argument,
// or with an argument of the wrong kind, writes what it can (a null text as "(null)").
TString& append_format(TString& out, const char16_t* format, std::initializer_list<TFormatArg> args);

// Replaces `out` with the formatted text.
template <class... Args> TString& format_text(TString& out, const char16_t* format, const Args&... args) {
    out = u"";
    return append_format(out, format, {TFormatArg(args)...});
}
