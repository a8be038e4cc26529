/*
 * Steps through the near-misses of a key, one per call, keeping the phase, position and alphabet
 * index in globals between calls. begin_pw must come first, and the same base must be passed until
 * next_pw returns false. Insertions run first, then deletions, then replacements.
 */
#include "app/self_test/near_miss_keys.h"

#include "crypto/charset/character_sets.h"
#include "crypto/ring/number_functions.h"
#include "foundation/text/tstring.h"
#include "platform/os/state_resets.h"

char pw_changE = 'A';
int pw_indeX = 0;
int new_indeX = -1;
[[maybe_unused]] const bool series_reset = plat::os::keep_initial(pw_changE, pw_indeX, new_indeX);

namespace {

constexpr int MAX_GROWABLE = 44;

char16_t letter(int i) { return static_cast<char16_t>(static_cast<unsigned char>(allowed_charS[i])); }

// Index 0 never goes first: the key must not start with the alphabet's first character.
void advance_index() {
    ++new_indeX;
    if (pw_indeX == 0 && new_indeX == 0)
        new_indeX = 1;
}

} // namespace

void begin_pw(TString& base) {
    pw_changE = 'A';
    pw_indeX = 0;
    new_indeX = -1;
    if (base.Length() > MAX_GROWABLE) {
        pw_changE = 'D';
        // Deletion steps the position before using it, so -1 makes it begin at 0.
        pw_indeX = -1;
    }
}

bool next_pw(TString& variant, TString& base) {
    variant = base;
    const int length = base.Length();
    if (pw_changE == 'A') {
        advance_index();
        if (new_indeX >= ALLOWED_SIZE) {
            new_indeX = 0;
            ++pw_indeX;
        }
        // Position length appends; a key can repeat, as X put at 0 or 1 of XY gives XXY.
        if (pw_indeX <= length) {
            variant.Insert(letter(new_indeX), pw_indeX);
            return true;
        }
        pw_changE = 'D';
        pw_indeX = -1;
    }
    if (pw_changE == 'D') {
        if (++pw_indeX < length) {
            variant.Takeout(pw_indeX, 1);
            return true;
        }
        pw_changE = 'C';
        pw_indeX = 0;
        new_indeX = -1;
    }
    for (;;) {
        advance_index();
        if (new_indeX >= ALLOWED_SIZE) {
            new_indeX = -1;
            ++pw_indeX;
            continue;
        }
        if (pw_indeX >= length)
            return false;
        // Putting the same letter back would yield the base itself.
        if (letter(new_indeX) == base.Str_ptr()[pw_indeX])
            continue;
        variant.Str_ptr()[pw_indeX] = letter(new_indeX);
        return true;
    }
}

int xrgcd(int a, int b, int& x, int& y, int m) {
    if (a == 0) {
        x = 0;
        y = 1;
        return b;
    }
    int x1 = 0, y1 = 0;
    const int g = xrgcd(b % a, a, x1, y1, m);
    // For a=3, b=7, m=7 the inner call gives x1=1, y1=0, so x is -2, or 5 modulo 7, and 3*5=15
    // leaves 1.
    x = static_cast<int>(mod(static_cast<long long>(y1) - static_cast<long long>(b / a) * x1, m));
    y = x1;
    return g;
}
