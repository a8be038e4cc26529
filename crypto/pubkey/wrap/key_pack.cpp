// Packing a file key into a polynomial modulo 3 and back.
#include <cstdlib>

#include "crypto/ring/number_functions.h"
#include "crypto/ring/polynomial.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/text/tstring.h"

namespace {

constexpr int GROUP_CHARS = 9;
constexpr int GROUP_TRITS = 37; // 87^9 < 3^37
constexpr int MAX_GROUPS = 5;

// A numeric value cannot hold leading zeros, so Store trims the caller's key by the same rule as
// Recall and both ends finish with the same text.
void drop_leading_zeros(TString& key) {
    int n = 0;
    while (n < key.Length() && key.Str_ptr()[n] == u'0')
        ++n;
    if (n > 0)
        key.Takeout(0, n);
}

} // namespace

bool TPolynomial::Store(TString& key) {
    if (std::abs(modulus_) != 3) {
        debug_msg(u"Strings should be stored in a polynomial mod p", 1);
        return false;
    }
    const int len = key.Length();
    // Rounds up to whole groups: 20 characters give 19 / 9 + 1 = 3, 45 give 5, and 46 give 6,
    // which is refused. An empty key still gives one group.
    const int groups = (len - 1) / GROUP_CHARS + 1;
    if (groups > MAX_GROUPS) {
        TString text(u"num_groups=");
        text << groups << u" is OOR in TP:Store()\nmsg len=" << len;
        debug_msg(text.Str_ptr(), 1);
        return false;
    }
    Zero();
    TString rest(key);
    // Groups are cut from the end, so only the last one taken can be short: 20 characters split
    // into 9, 9 and 2, placed from coefficients 0, 37 and 74.
    for (int g = 1; g <= groups; ++g) {
        const int take = rest.Length() < GROUP_CHARS ? rest.Length() : GROUP_CHARS;
        TString piece;
        piece.Copy(rest.Str_ptr() + (rest.Length() - take), take);
        rest.Takeout(rest.Length() - take, take);
        SetCoeff(get_value(piece), GROUP_TRITS * (g - 1));
    }
    drop_leading_zeros(key);
    return true;
}

void TPolynomial::Recall(TString& key) {
    if (std::abs(modulus_) != 3) {
        debug_msg(u"Strings should be recalled from a polynomial mod p", 1);
        return;
    }
    key = u"";
    const int d = Order();
    // The test for s == 0 lets a zero polynomial still yield one group.
    for (int s = 0; s == 0 || s <= d; s += GROUP_TRITS) {
        long long v = 0, power = 1;
        for (int k = 0; k < GROUP_TRITS; ++k) {
            long long t = Coeff(s + k);
            // A balanced residue of -1 stands for the digit 2.
            if (t < 0)
                t += 3;
            v += t * power;
            power *= 3;
        }
        // Groups below the top one are padded to nine characters, or their inner zeros would
        // vanish and shift the text. With d = 40 the first group gets 9 and the second 1.
        insert_base87(key, v, s + GROUP_TRITS <= d ? GROUP_CHARS : 1);
    }
    drop_leading_zeros(key);
}
