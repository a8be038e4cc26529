// Printable form of a polynomial modulo q, for the key blocks of encrypted text blocks.
#include <cstdlib>

#include "crypto/pubkey/codecs/number_codecs.h"
#include "crypto/pubkey/formats/poly_format.h"
#include "crypto/ring/coefficient_math.h"
#include "crypto/state/engine_state.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/text/tstring.h"

namespace {

constexpr int BODY_START = 3;

// Header and body, through the "~", leave the front of s.
char finish(TString& s, int pos) {
    s.Takeout(0, pos);
    return s.Length() == 0 ? 'L' : 'Y';
}

// The position is kept locally and s is shortened only in finish, so a failed read leaves the text
// whole.
char read_d(TPolynomial& p, TString& s) {
    int pos = BODY_START;
    for (;;) {
        int i = 0, v = 0;
        const char r = decompress(s, pos, i, 0);
        if (r == 'P')
            return finish(s, pos);
        if (r != 'Y')
            return 'E';
        if (decompress(s, pos, v, p.Modulus()) != 'Y')
            return 'E';
        p.Set(i, v);
    }
}

char read_e(TPolynomial& p, TString& s) {
    int pos = BODY_START;
    for (int i = 0;; ++i) {
        int v = 0;
        const char r = decompress(s, pos, v, p.Modulus());
        if (r == 'P')
            return finish(s, pos);
        if (r != 'Y' || i >= RING_ORDER)
            return 'E';
        if (v != 0)
            p.Set(i, v);
    }
}

} // namespace

bool TPolynomial::AppendStr(TString& s) {
    const int d = Order();
    if (d < 0)
        return false;
    const int M = std::abs(modulus_);
    if (M == 3) {
        debug_msg(u"Converting poly mod 3 to string is not setup", 1);
        return false;
    }
    // The text form knows only the index-value and the full list, so the sparse polynomials that
    // the binary form sorts by value are refused.
    if (NonZero() < RING_ORDER / 2) {
        debug_msg(u"Converting poly mod q with few NZ to string is not setup", 1);
        return false;
    }
    // Must come before the choice of method, which takes P1MAX as its one-character limit, and
    // before any value is coded.
    set_text_code_range(M);
    const char method = smallest_method(*this, P1MAX);
    methoD = method;
    unsigned char header[3];
    // The header carries the small letter, marking the text form, while methoD and the tests below
    // keep the capital one.
    if (!save_header(header, static_cast<char>(method - 'A' + 'a'), modulus_))
        return false;
    // Built apart so that a value that cannot be coded leaves the caller's text as it was.
    TString out;
    for (const unsigned char c : header)
        out << static_cast<char16_t>(c);
    for (int i = 0; i <= d; ++i) {
        const long long c = coeff_[i];
        if (method == 'D' && c == 0)
            continue;
        if (method == 'D' && !compress(out, i, RING_ORDER))
            return false;
        if (!compress(out, static_cast<int>(reduce_coefficient(c, M)), M))
            return false;
    }
    out << TEXT_CODE_END;
    s << out;
    return true;
}

char TPolynomial::ReadStr(TString& s) {
    if (s.Length() < 3)
        return 'E';
    unsigned char header[3];
    for (int i = 0; i < 3; ++i) {
        const char16_t c = s.Str_ptr()[i];
        // Without this test the cast below would cut a wide character down to a byte: 0x0144 would
        // pass as 0x44, the letter 'D'.
        if (c > 0x7F)
            return 'E';
        header[i] = static_cast<unsigned char>(c);
    }
    char method = 0;
    int m = 0;
    if (!get_header(method, m, header))
        return 'E';
    Zero();
    modulus_ = m;
    // Folds 'd' and 'e' onto the capital letters used below, so a capital in the header is
    // accepted as well. The binary-only methods end as 'U'.
    if (method >= 'a' && method <= 'z')
        method = static_cast<char>(method - 'a' + 'A');
    methoD = method;
    // The limits follow from the modulus just read, so they match those the writer set for the
    // same modulus.
    set_text_code_range(m);
    switch (method) {
    case 'S': return 'S';
    case 'E': return read_e(*this, s);
    case 'D': return read_d(*this, s);
    default: return 'U';
    }
}
