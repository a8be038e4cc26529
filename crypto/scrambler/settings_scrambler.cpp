// The settings-password scrambler and its start-up self-check.
#include "crypto/scrambler/settings_scrambler.h"

#include <memory>

#include "foundation/diag/debug_msg.h"
#include "foundation/numeric/random_order.h"
#include "foundation/text/text_compare.h"
#include "foundation/text/text_primitives.h"
#include "foundation/ui/program_globals.h"

TListN<int> shufflE("shufflE", SCRAMBLE_CODES);
char16_t e_maP[SCRAMBLE_CODES];
char16_t d_maP[SCRAMBLE_CODES];
int a2 = 0, a3 = 0, b2 = 0, b3 = 0, c2 = 0, c3 = 0;
int MAX_ABC = 1;
int bad_offseT = -1;

namespace {

// The parameter maps: small affine maps of one key character, reduced modulo a prime
// below 128. They are part of what the built-in check value was computed with.
constexpr int PARAM_PRIME = 127;
constexpr int SHIFT_SUBSTITUTE = 41;
constexpr int SHIFT_STEP = 7;
// Multiples of the offset in the second and third start parameter.
constexpr unsigned Q_OFFSET_MULT = 3;
constexpr unsigned R_OFFSET_MULT = 5;
constexpr int KEY_USED = 8;

int affine(char16_t c, int mult, int add) { return (static_cast<int>(c) * mult + add) % PARAM_PRIME; }

void neutral_keying() {
    MAX_ABC = 1;
    bad_offseT = SCRAMBLE_SHIFT_MOD; // a shift is always below the modulus
}

int start_param(int mult, int add, int n, unsigned offset) {
    const unsigned long long v =
        static_cast<unsigned long long>(mult) * static_cast<unsigned>(n) + static_cast<unsigned>(add) + offset;
    return static_cast<int>(v % static_cast<unsigned>(MAX_ABC));
}

} // namespace

bool verify(const char16_t* key, const char16_t* check) {
    const int capacity = PASSWORD_LEN > 0 ? PASSWORD_LEN : 0;
    const int n = key ? text_length(key) : 0;
    // The work copy holds PASSWORD_LEN characters: a longer key would not fit it, and the
    // parameters read the first 8 characters, so a shorter one is no key either.
    if (!check || n < KEY_USED || n > capacity) {
        neutral_keying();
        debug_msg(u"Invalid encryption key", 1);
        return false;
    }
    auto buffer = std::make_unique<char16_t[]>(static_cast<size_t>(capacity) + 1);

    new_seed(static_cast<unsigned>(key[0]) - 1);
    random_order(shufflE, 0);
    for (int i = 0; i < SCRAMBLE_CODES; ++i) {
        e_maP[i] = static_cast<char16_t>(shufflE[i + 1]);
        d_maP[i] = static_cast<char16_t>(i);
    }

    MAX_ABC = affine(key[1], 5, 11) + 20;
    bad_offseT = affine(key[1], 3, 7) % SCRAMBLE_SHIFT_MOD;
    a2 = affine(key[2], 7, 3);
    a3 = affine(key[3], 11, 5);
    b2 = affine(key[4], 13, 1);
    b3 = affine(key[5], 17, 9);
    c2 = affine(key[6], 19, 2);
    c3 = affine(key[7], 23, 4);

    for (int i = 0; i <= n; ++i)
        buffer[static_cast<size_t>(i)] = key[i];
    translate(buffer.get(), 'E', 0);

    if (match(buffer.get(), check, 0) == match_code::equal) {
        for (int i = 0; i < SCRAMBLE_CODES; ++i)
            d_maP[e_maP[i]] = static_cast<char16_t>(i);
        return true;
    }
    neutral_keying();
    debug_msg(u"Invalid encryption key", 1);
    return false;
}

int translate(char16_t* text, char mode, unsigned offset) {
    if (!text)
        return 0;
    const int n = text_length(text);
    const int p = start_param(a2, a3, n, offset);
    const int q = start_param(b2, b3, n, offset * Q_OFFSET_MULT);
    const int r = start_param(c2, c3, n, offset * R_OFFSET_MULT);
    int s = (p + q + r) % SCRAMBLE_SHIFT_MOD;
    if (s == bad_offseT)
        s = SHIFT_SUBSTITUTE;

    int translated = 0;
    for (int k = 0; k < n; ++k) {
        unsigned c = text[k];
        if (mode == 'E' && c == u'\t')
            c = 127;
        if (c < 32 || c > 127)
            continue;
        if (mode == 'E') {
            c = 32 + e_maP[(c - 32 + static_cast<unsigned>(s)) % SCRAMBLE_CODES];
        } else {
            c = 32 + (d_maP[c - 32] + SCRAMBLE_CODES - static_cast<unsigned>(s)) % SCRAMBLE_CODES;
            if (c == 127)
                c = u'\t';
        }
        text[k] = static_cast<char16_t>(c);
        ++translated;
        const long long kk = k;
        const long long t = static_cast<long long>(s) * q + r + p * kk * kk;
        const int next = static_cast<int>(t % SCRAMBLE_SHIFT_MOD);
        s = next == bad_offseT ? (s * SHIFT_STEP) % SCRAMBLE_SHIFT_MOD : next;
    }
    return translated;
}

void encode(char16_t* text, unsigned offset) { translate(text, 'E', offset); }

void decode(char16_t* text, unsigned offset) { translate(text, 'D', offset); }
