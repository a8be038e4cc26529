/*
 * Draws unbiased whole numbers from kernel random bytes and builds random texts out of them. One
 * number sets the length and then one picks each character, so a failed draw at either step ends
 * the whole text with false.
 */
#include "crypto/names/random_text.h"

#include <cstdint>

#include "foundation/text/tstring.h"
#include "platform/os/random_bytes.h"

bool random_value(int lo, int hi, int& value) {
    value = lo;
    if (hi <= lo)
        return true;
    // Computed in 64 bits, since lo..hi may span all 2^32 values. For 0..9 the range is 10 and the
    // limit 4294967290, so the six highest draws are repeated.
    const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    // Four bytes a draw; the top end of the 32-bit space that would make small values
    // likelier is drawn again.
    const uint64_t limit = (uint64_t{1} << 32) - (uint64_t{1} << 32) % range;
    for (;;) {
        unsigned char b[4];
        if (!plat::os::kernel_random_bytes(b, sizeof b))
            return false;
        const uint64_t v = uint64_t{b[0]} | uint64_t{b[1]} << 8 | uint64_t{b[2]} << 16 | uint64_t{b[3]} << 24;
        if (v < limit) {
            value = static_cast<int>(lo + static_cast<int64_t>(v % range));
            return true;
        }
    }
}

bool random_text(TString& out, int min, int max, bool first_ok, const char* set, int size) {
    out = u"";
    if (!set || size < 2)
        return true;
    int n = 0;
    if (!random_value(min, max, n))
        return false;
    for (int i = 0; i < n; ++i) {
        int at = 0;
        if (!random_value(i == 0 && !first_ok ? 1 : 0, size - 1, at)) {
            out = u"";
            return false;
        }
        out << static_cast<char16_t>(static_cast<unsigned char>(set[at]));
    }
    return true;
}
