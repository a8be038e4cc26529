// Keying, derivation and draws of the generator bank.
#include "crypto/bank/generator_bank.h"

#include <algorithm>

#include "crypto/charset/hex_digits.h"
#include "crypto/ring/number_functions.h"
#include "crypto/state/engine_state.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/text/tstring.h"

namespace {

// Turns a key text or hex digits into a set of number generators and draws from them in turn.
// create_keys_pw and create_keys_hex cut the text into groups from the right, store each group as
// a number in keY and call setup_random, which derives the generators and then the limits
// MIN_MOD_DIV and MAX_RANGE that random relies on. random takes its raw values from next_random,
// which steps one generator and moves curr_RNG on. This state is global, so a sequence repeats
// only when the same keying is followed by the same draws in the same order.
constexpr long long BASE_32765 = 32765;
constexpr long long BASE_32765_SQUARED = 1073545225LL; // 32,765^2
constexpr long long MODULUS_BASE = 2147352577LL;
constexpr long long MAX_SEED = 2147418112LL;
constexpr long long MAX_INC = 1000;
constexpr int PW_GROUP = 9;
constexpr int HEX_GROUP = 14;

// a mod d through the reciprocal floor(2^64 / d): the estimate is at most one short.
unsigned long long reduce_with(unsigned long long a, unsigned long long d, unsigned long long reciprocal) {
    auto q = static_cast<unsigned long long>((static_cast<unsigned __int128>(a) * reciprocal) >> 64);
    unsigned long long r = a - q * d;
    while (r >= d)
        r -= d;
    return r;
}

long long generator_mod(long long v, int g) {
    const long long d = mod_diV[g];
    // A modulus of 1 would need the reciprocal 2^64, which does not fit 64 bits, and a negative v
    // would become a huge unsigned number. Both bypass the reciprocal.
    if (d <= 1 || v < 0)
        return d > 0 ? mod(v, d) : v;
    // The reciprocal is kept with the divisor it was made for, so a new modulus after rekeying is
    // noticed here without any reset.
    if (mod_reciprocaL_for[g] != d) {
        mod_reciprocaL[g] = static_cast<unsigned long long>((static_cast<unsigned __int128>(1) << 64) /
                                                            static_cast<unsigned long long>(d));
        mod_reciprocaL_for[g] = d;
    }
    return static_cast<long long>(
        reduce_with(static_cast<unsigned long long>(v), static_cast<unsigned long long>(d), mod_reciprocaL[g]));
}

// r mod n for r >= 0, n > 0; most draws fit 32 bits, where division is cheaper.
long long draw_mod(long long r, long long n) {
    if (r >= 0 && r <= 0xffffffffLL && n <= 0xffffffffLL)
        return static_cast<long long>(static_cast<uint32_t>(r) % static_cast<uint32_t>(n));
    return mod(r, n);
}

void report_oor(const char16_t* what, int groups, const char16_t* len_name, int n) {
    TString text(u"num_groups=");
    text << groups << what << len_name << n;
    debug_msg(text.Str_ptr(), 1);
}

} // namespace

long long next_random() {
    int g = curr_RNG;
    if (g < 0 || g >= MAX_RNG)
        g = 0;
    // A generator that was not derived ends the round: with three counted and number 2 not set up,
    // num_RNG drops to 2 and this draw comes from generator 0.
    if (g > 0 && (r_mulT[g] == 0 || mod_diV[g] == 0)) {
        TString text(u"RNG vars not initialized\n   curr_RNG=");
        text << g << u" num_RNG=" << num_RNG;
        debug_msg(text.Str_ptr(), 1);
        num_RNG = g;
        curr_RNG = 0;
        g = 0;
    }
    long long s = encoding_seeD[g];
    // State 0 means "not started": setup_random leaves it so, and the first draw loads the seed
    // and returns it. A step that lands on 0 restarts from the seed in the same way.
    if (s == 0) {
        s = init_seeD[g];
        encoding_seeD[g] = s;
    }
    // The first step may start from a seed above the modulus. The product still fits 64 bits, as
    // the multiplier is at most 65,531 and the seed at most MAX_SEED.
    encoding_seeD[g] = generator_mod(r_mulT[g] * s + r_offseT[g], g);
    curr_RNG = g + 1 >= num_RNG ? 0 : g + 1;
    return s;
}

long long random(long long lo, long long hi) {
    if (lo > hi) {
        debug_msg(u"Random range is reversed", 1);
        std::swap(lo, hi);
    }
    long long n = hi - lo + 1;
    if (n > MAX_RANGE || n <= 0) {
        TString text(u"random(");
        text << lo << u"," << hi << u") has too big of a range" << u"\n(Must be <=" << MAX_RANGE << u")";
        debug_msg(text.Str_ptr(), 1);
        n = MAX_RANGE;
    }
    long long r = next_random();
    // Two raw values are joined like two digits in base MIN_MOD_DIV. A wide range therefore uses
    // up two steps of the bank, and the width asked for affects which values later calls get.
    if (n > MIN_MOD_DIV)
        r = r * MIN_MOD_DIV + next_random();
    return lo + draw_mod(r, n);
}

long long restrictv(long long v, long long lo, long long hi) {
    // hi must not be below lo, or n could be 0. For the range 1..5, n is 5: -7 gives 7 % 5 + 1 =
    // 3, and 12 gives 12 % 5 + 1 = 3.
    const long long n = hi - lo + 1;
    if (v < lo)
        v = abs64(v) % n + lo;
    if (v > hi)
        v = v % n + lo;
    return v;
}

void setup_random(int g) {
    if (g < 0 || g >= MAX_RNG)
        return;
    // The key is split in base 32,765: the lowest digit makes the offset, the next the multiplier,
    // the rest the seed. Key 65,531 is 2 * 32,765 + 1, so the offset is 2 * 2 + 1 = 5, the
    // multiplier 2 * 3 + 1 = 7 and the seed 5.
    const long long k = keY[g];
    r_offseT[g] = 2 * restrictv(k % BASE_32765 + 1, 1, 32767) + 1;
    r_mulT[g] = 2 * restrictv((k / BASE_32765) % BASE_32765 + 1, 1, 32767) + 1;
    init_seeD[g] = restrictv(k / BASE_32765_SQUARED + 5, 5, MAX_SEED);
    encoding_seeD[g] = 0;

    // Dividing by the multiplier keeps multiplier times state near MODULUS_BASE at most. The
    // search starts about 1000 lower, on an odd number: multiplier 65,531 gives m0 = 32,768 and a
    // start at 31,769.
    const long long m0 = MODULUS_BASE / r_mulT[g];
    const long long first = (m0 - 1000) % 2 == 0 ? m0 - 999 : m0 - 1000;
    long long candidate = first;
    for (int i = 1; i < NUM_PRIME;) {
        if (primeF[i] == 0) {
            TString text(u"primeF[");
            text << i << u"]=0 in setup_random(" << g << u") => NUM_PRIME is wrong";
            debug_msg(text.Str_ptr(), 1);
            return;
        }
        // A divisor found moves on to the next odd number and starts again at the first tested
        // prime, since the new candidate has passed no test yet.
        if (candidate % primeF[i] == 0) {
            candidate += 2;
            i = 1;
        } else {
            ++i;
        }
    }
    const long long increase = candidate - (m0 - 1000);
    if (increase > MAX_INC) {
        TString text(u"Cannot setup random vars (mod_diV was increased by ");
        text << increase << u")\n   => increase MAX_INC";
        debug_msg(text.Str_ptr(), 1);
    }
    mod_diV[g] = candidate;
}

void setup_random() {
    if (num_RNG < 1 || num_RNG > MAX_RNG) {
        TString text(u"num_RNG=");
        text << num_RNG << u" is OOR in setup_random()";
        debug_msg(text.Str_ptr(), 1);
        return;
    }
    for (int g = 0; g < num_RNG; ++g)
        setup_random(g);
    // The smallest modulus limits what one draw can cover whichever generator is next, and its
    // square is what two joined draws can cover in random.
    MIN_MOD_DIV = *std::min_element(mod_diV, mod_diV + num_RNG);
    MAX_RANGE = MIN_MOD_DIV * MIN_MOD_DIV;
    curr_RNG = 0;
}

bool create_keys_pw(TString& key) {
    const int n = key.Length();
    // Rounds up: 10 characters make 9 / 9 + 1 = 2 groups. Length 0 still makes one group, because
    // -1 / 9 truncates to 0.
    const int groups = (n - 1) / PW_GROUP + 1;
    if (groups > MAX_RNG || n >= 46) {
        // The key itself never appears in a report, only its length.
        report_oor(u" is OOR in create_keys_pw()\n", groups, u"pw len=", n);
        return false;
    }
    const char16_t* s = key.Str_ptr();
    for (int g = 1; g <= groups; ++g) {
        // With 10 characters, group 1 covers positions 1 to 9 and group 2 only position 0, so the
        // leftmost group is the one that may be short.
        const int end = n - (g - 1) * PW_GROUP;
        const int start = std::max(0, end - PW_GROUP);
        keY[g - 1] = base87_value(s + start, end - start);
    }
    // The count has to be set first, because setup_random derives just that many generators.
    num_RNG = groups;
    setup_random();
    return true;
}

bool create_keys_hex(TString& hex) {
    const int n = hex.Length();
    const int groups = (n - 1) / HEX_GROUP + 1;
    if (groups > MAX_RNG) {
        report_oor(u" is OOR in create_keys_hex()\n", groups, u"hex len=", n);
        return false;
    }
    const char16_t* s = hex.Str_ptr();
    for (int g = 1; g <= groups; ++g) {
        const int end = n - (g - 1) * HEX_GROUP;
        const int start = std::max(0, end - HEX_GROUP);
        long long v = 0;
        for (int i = start; i < end; ++i) {
            const int d = hex_digit_value(s[i]);
            if (d < 0)
                return false;
            // Fourteen digits take 56 bits, so the value cannot overflow or turn negative.
            v = v * 16 + d;
        }
        keY[g - 1] = v;
    }
    num_RNG = groups;
    setup_random();
    return true;
}

void find_pw_keys(TString& out) {
    out = u"";
    // keY[0] holds the rightmost group. Only the leftmost one may have fewer than nine characters,
    // so it alone is passed the count 1.
    for (int g = 1; g <= num_RNG && g <= MAX_RNG; ++g)
        insert_base87(out, keY[g - 1], g < num_RNG ? PW_GROUP : 1);
}

void format_pw(TString& out, TString& key) {
    const int n = key.Length();
    const char16_t* s = key.Str_ptr();
    TString spaced;
    for (int i = 0; i < n; ++i) {
        // Counting from the end matches the grouping of create_keys_pw: 20 characters break before
        // positions 2 and 11.
        if (i > 0 && (n - i) % PW_GROUP == 0)
            spaced << u"  ";
        spaced << s[i];
        if (s[i] == u'&')
            spaced << u'&';
    }
    // The copy is assigned last, so out and key may be the same object.
    out = spaced;
}
