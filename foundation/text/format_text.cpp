/*
 * Formats text by walking the format once, copying plain characters and handing each conversion to
 * an emitter. parse_spec turns the part after % into a TSpec, the next argument is taken from the
 * list, and the emitter builds a prefix and a body that emit pads to the width. Arguments carry
 * their own kind, so a mismatch is converted or replaced instead of being read as the wrong type.
 * Digits come from std::to_chars, which ignores the locale.
 */
#include "foundation/text/format_text.h"

#include <charconv>
#include <cmath>
#include <string>

long long TFormatArg::as_signed() const {
    switch (kind_) {
    case Kind::signed_int: return i_;
    case Kind::unsigned_int: return static_cast<long long>(u_);
    // Converting a double outside the target's range is undefined, so NaN, infinities and
    // magnitudes from 9.2e18 up, just below 2^63, give 0. Others lose their fraction: -2.9 becomes
    // -2.
    case Kind::floating: return std::isfinite(d_) && std::fabs(d_) < 9.2e18 ? static_cast<long long>(d_) : 0;
    default: return 0;
    }
}

unsigned long long TFormatArg::as_unsigned() const {
    // A negative value wraps at 64 bits whatever integer type was passed, so an int of -1 printed
    // with %x gives sixteen f digits.
    return kind_ == Kind::unsigned_int ? u_ : static_cast<unsigned long long>(as_signed());
}

double TFormatArg::as_double() const {
    switch (kind_) {
    case Kind::floating: return d_;
    case Kind::signed_int: return static_cast<double>(i_);
    case Kind::unsigned_int: return static_cast<double>(u_);
    default: return 0;
    }
}

namespace {

struct TSpec {
    bool left = false, plus = false, space = false, zero = false, alt = false;
    int width = 0;
    // -1 means that no precision was given, which differs from an explicit 0.
    int precision = -1;
    char16_t conversion = 0;
};

const char16_t* parse_spec(const char16_t* p, TSpec& spec) {
    for (;; ++p) {
        if (*p == u'-')
            spec.left = true;
        else if (*p == u'+')
            spec.plus = true;
        else if (*p == u' ')
            spec.space = true;
        else if (*p == u'0')
            spec.zero = true;
        else if (*p == u'#')
            spec.alt = true;
        else
            break;
    }
    // Capping at every digit keeps the product from overflowing however long the digit run is:
    // 99999 passes through 999 and stays at 1000.
    for (; *p >= u'0' && *p <= u'9'; ++p)
        spec.width = std::min(spec.width * 10 + (*p - u'0'), 1000);
    if (*p == u'.') {
        spec.precision = 0;
        // The cap of 400 also protects the buffer in emit_floating, so raise them together. A
        // point without digits leaves the precision at 0.
        for (++p; *p >= u'0' && *p <= u'9'; ++p)
            spec.precision = std::min(spec.precision * 10 + (*p - u'0'), 400);
    }
    // Length modifiers can be skipped because the argument already knows its type and width.
    while (*p == u'h' || *p == u'l' || *p == u'L' || *p == u'q' || *p == u'j' || *p == u'z' || *p == u't')
        ++p;
    spec.conversion = *p;
    // Stays on the terminator when the format ends early, so the caller's loop stops there instead
    // of running past the end.
    return *p ? p + 1 : p;
}

// Pads `body` (with an optional sign or prefix in front) to the field width.
void emit(TString& out, const TSpec& spec, const std::u16string& prefix, const std::u16string& body, bool numeric) {
    const int used = static_cast<int>(prefix.size() + body.size());
    const int pad = spec.width > used ? spec.width - used : 0;
    // Blanks go before the prefix but zeros after it: -42 in width 6 becomes "   -42" or "-00042".
    // Left alignment overrides the zero flag.
    if (!spec.left && !(spec.zero && numeric))
        repeat(out, u' ', pad);
    out << prefix.c_str();
    if (!spec.left && spec.zero && numeric)
        repeat(out, u'0', pad);
    out << body.c_str();
    if (spec.left)
        repeat(out, u' ', pad);
}

std::u16string widen(const char* s, std::size_t n) {
    std::u16string w;
    for (std::size_t i = 0; i < n; ++i)
        w += static_cast<char16_t>(static_cast<unsigned char>(s[i]));
    return w;
}

void emit_integer(TString& out, const TSpec& spec, const TFormatArg& arg) {
    const char16_t c = spec.conversion;
    std::u16string prefix;
    unsigned long long magnitude = 0;
    int base = 10;
    if (c == u'd' || c == u'i') {
        const long long v = arg.as_signed();
        // Negates in unsigned arithmetic because the smallest long long has no positive
        // counterpart; it correctly yields 9223372036854775808.
        magnitude = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        if (v < 0)
            prefix = u"-";
        else if (spec.plus)
            prefix = u"+";
        else if (spec.space)
            prefix = u" ";
    } else {
        magnitude = arg.as_unsigned();
        if (c == u'x' || c == u'X')
            base = 16;
        if (c == u'o')
            base = 8;
        if (spec.alt && base == 16 && magnitude)
            prefix = c == u'x' ? u"0x" : u"0X";
    }
    // The longest case, 64 bits in octal, takes 22 digits, so the conversion always fits.
    char digits[70] = {};
    auto end = std::to_chars(digits, digits + sizeof digits, magnitude, base).ptr;
    if (c == u'X')
        for (char* q = digits; q < end; ++q)
            if (*q >= 'a' && *q <= 'f')
                *q = static_cast<char>(*q - 'a' + 'A');
    std::u16string body = widen(digits, static_cast<std::size_t>(end - digits));
    if (spec.precision >= 0 && static_cast<int>(body.size()) < spec.precision)
        body.insert(0, static_cast<std::size_t>(spec.precision) - body.size(), u'0');
    // A given precision switches zero padding off, as in C: "%08.3d" with 7 gives five blanks and
    // 007.
    emit(out, spec, prefix, body, spec.precision < 0);
}

void emit_floating(TString& out, const TSpec& spec, const TFormatArg& arg) {
    const double v = arg.as_double();
    std::u16string prefix;
    // Testing the sign bit instead of v < 0 keeps the minus of negative zero; a NaN never shows
    // one.
    if (std::signbit(v) && !std::isnan(v))
        prefix = u"-";
    else if (spec.plus)
        prefix = u"+";
    else if (spec.space)
        prefix = u" ";
    const double magnitude = std::fabs(v);
    if (!std::isfinite(magnitude)) {
        emit(out, spec, prefix, std::isnan(magnitude) ? u"nan" : u"inf", false);
        return;
    }
    const int precision = spec.precision < 0 ? 6 : spec.precision;
    std::chars_format form = std::chars_format::fixed;
    // Setting bit 0x20 turns an ASCII capital into its small letter, so E and e share one test.
    const char16_t lower = spec.conversion | 0x20;
    if (lower == u'e')
        form = std::chars_format::scientific;
    if (lower == u'g')
        form = std::chars_format::general;
    // The largest double has 309 digits before the point; with the point and 400 decimals that
    // makes 710, within the buffer.
    char digits[800];
    auto result = std::to_chars(digits, digits + sizeof digits, magnitude, form,
                                lower == u'g' ? std::max(precision, 1) : precision);
    std::u16string body = widen(digits, static_cast<std::size_t>(result.ptr - digits));
    if (spec.conversion == u'E' || spec.conversion == u'G')
        for (auto& ch : body)
            if (ch == u'e')
                ch = u'E';
    emit(out, spec, prefix, body, true);
}

// A missing argument, a null text and a number all end as "(null)", whereas the numeric
// conversions write nothing when their argument is missing.
void emit_text(TString& out, const TSpec& spec, const TFormatArg* arg) {
    std::u16string body;
    if (arg && arg->wide())
        body = arg->wide();
    else if (arg && arg->narrow())
        body = widen(arg->narrow(), std::char_traits<char>::length(arg->narrow()));
    else
        body = u"(null)";
    // Precision is an upper limit here, and it cuts the placeholder too: "%.3s" with a null text
    // gives "(nu".
    if (spec.precision >= 0 && static_cast<int>(body.size()) > spec.precision)
        body.resize(static_cast<std::size_t>(spec.precision));
    emit(out, spec, u"", body, false);
}

} // namespace

TString& append_format(TString& out, const char16_t* format, std::initializer_list<TFormatArg> args) {
    auto next = args.begin();
    // Hands out arguments from left to right and returns null once they run out. Only conversions
    // that call it use one up, so %% and unknown letters do not shift the rest.
    const auto take = [&]() -> const TFormatArg* { return next != args.end() ? &*next++ : nullptr; };
    for (const char16_t* p = format; p && *p;) {
        if (*p != u'%') {
            out << *p++;
            continue;
        }
        TSpec spec;
        p = parse_spec(p + 1, spec);
        switch (spec.conversion) {
        case u'%': out << u'%'; break;
        case u'd':
        case u'i':
        case u'u':
        case u'x':
        case u'X':
        case u'o':
            if (const TFormatArg* arg = take())
                emit_integer(out, spec, *arg);
            break;
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
            if (const TFormatArg* arg = take())
                emit_floating(out, spec, *arg);
            break;
        case u'c':
            if (const TFormatArg* arg = take())
                emit(out, spec, u"", std::u16string(1, static_cast<char16_t>(arg->as_signed())), false);
            break;
        case u's':
        case u'S': emit_text(out, spec, take()); break;
        // The format ended inside a conversion; the unfinished part is dropped.
        case 0: break;
        // Flags and width are lost here, so "%5y" comes out as "%y". A star is not a width: "%*d"
        // writes "%*d" and uses no argument.
        default: out << u'%' << spec.conversion; break;
        }
    }
    return out;
}
