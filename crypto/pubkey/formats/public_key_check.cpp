// Checking a public key file before it is used.
#include "crypto/pubkey/formats/public_key_check.h"

#include <cstdlib>

#include "crypto/pubkey/formats/poly_format.h"
#include "crypto/ring/polynomial.h"
#include "crypto/state/engine_state.h"
#include "foundation/files/disk_file.h"
#include "foundation/text/tstring.h"

namespace {

// What one read left behind. The method and ring order are engine-wide values that the next read
// overwrites, so they are copied before the second half is read.
struct TReadPart {
    char result = 0;
    char method = 0;
    int ring = 0;
};

TReadPart read_part(TPolynomial& p, TDiskFile& f) {
    TReadPart part;
    part.result = p.Read(f);
    part.method = methoD;
    part.ring = RING_ORDER;
    return part;
}

bool modulo_q_method(char method) { return method == 'D' || method == 'E' || method == 'H' || method == 'I'; }

TKeyFault check_terms(const TPolynomial& p, int n, int q) {
    if (p.Upper() >= n)
        return TKeyFault::ring;
    if (p.Order() < 0)
        return TKeyFault::coefficient;
    // For q = 31 the balanced coefficients run from -15 to 15.
    const long long half = (q - 1) / 2;
    long long sum = 0;
    for (int i = 0; i <= p.Upper(); ++i) {
        const long long c = p.Coeff(i);
        if (c < -half || c > half)
            return TKeyFault::coefficient;
        sum += c;
    }
    // The sum of the coefficients is the polynomial's value at 1, which must be 1 modulo q. Adding
    // q corrects a negative remainder: a sum of -30 with q = 31 gives 1.
    return ((sum % q) + q) % q == 1 ? TKeyFault::none : TKeyFault::sum;
}

const char16_t* fault_words(TKeyFault fault) {
    switch (fault) {
    case TKeyFault::layout: return u"it is cut short, has data added, or is not a public key";
    case TKeyFault::ring: return u"its two halves do not belong together";
    case TKeyFault::coefficient: return u"it holds a number that no public key holds";
    case TKeyFault::sum: return u"its numbers do not add up: part of it has changed";
    case TKeyFault::none:
    case TKeyFault::unreadable: break;
    }
    return u"";
}

} // namespace

TKeyFault check_public_source(TPolynomial& h1, TPolynomial& h2, TDiskFile& source) {
    // 'Y' means that data follows the first half; an 'L' here would be a file that ends after one
    // polynomial. The second half must give 'L', so added data is refused.
    const TReadPart first = read_part(h1, source);
    if (first.result != 'Y')
        return TKeyFault::layout;
    const TReadPart second = read_part(h2, source);
    if (second.result != 'L' || !modulo_q_method(first.method) || !modulo_q_method(second.method))
        return TKeyFault::layout;
    if (h1.Modulus() == -3 || h2.Modulus() == -3)
        return TKeyFault::layout;
    // Compared before the terms are checked, because one ring order and one q then serve for both
    // halves.
    if (first.ring != second.ring || h1.Modulus() != h2.Modulus())
        return TKeyFault::ring;
    const int q = std::abs(h2.Modulus());
    const TKeyFault fault = check_terms(h1, second.ring, q);
    return fault != TKeyFault::none ? fault : check_terms(h2, second.ring, q);
}

TKeyFault read_checked_public(TPolynomial& h1, TPolynomial& h2, const char16_t* path) {
    TDiskFile f;
    if (!path || !path[0] || !f.Open(path, u"rb", nullptr, true))
        return TKeyFault::unreadable;
    return check_public_source(h1, h2, f);
}

bool public_key_usable(const TString& path, TString& err) {
    // The starting modulus is only a placeholder, as reading sets it from the header. Reading also
    // sets the engine's ring order and q, and these stay changed after the check, even when the
    // key is refused.
    TPolynomial h1(-NTRU_Q), h2(-NTRU_Q);
    const TKeyFault fault = read_checked_public(h1, h2, path.Str_ptr());
    h1.Zero();
    h2.Zero();
    if (fault == TKeyFault::none)
        return true;
    // The message is appended, so text already in err stays in front of it.
    err << u"The public key file:\n   " << path;
    if (fault == TKeyFault::unreadable)
        err << u"\ncannot be opened";
    else
        err << u"\nis damaged (" << fault_words(fault) << u")";
    err << u", so nothing has been encrypted.\nChoose another public key, or copy this one again from a backup.";
    return false;
}
