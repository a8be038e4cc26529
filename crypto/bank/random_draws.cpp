// Texts, bytes, keys and sequences drawn from the generator bank.
#include "crypto/bank/random_draws.h"

#include "crypto/bank/generator_bank.h"
#include "crypto/charset/character_sets.h"
#include "crypto/state/engine_state.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/text/char_utils.h"
#include "foundation/text/tstring.h"

// Makes texts, bytes, easily typed keys and shuffled lists out of numbers from the generator bank.
// Texts are built by drawing an index into a character set, lists by swapping a drawn element out
// of the part still to be drawn from. draw_from_pool receives its source of numbers as a function,
// and one random_seq passes it the bank's random. The number and order of draws belong to the
// result: one draw more or less changes what the same keying yields afterwards.
void random_str(TString& out, int min, int max, bool first_ok, const char* where) {
    // Byte mode has no characters to draw from, so it counts as no set here.
    if (!charseTP || charset_sizE < 1) {
        TString text(u"setup_charset() was not called,\n   before random_str(");
        text << min << u"," << max << u")";
        if (where && where[0])
            text << u"\n   at: " << where;
        debug_msg(text.Str_ptr(), 1);
        return;
    }
    const long long length = random(min, max);
    out = u"";
    for (long long k = 0; k < length; ++k) {
        const long long lo = k == 0 && !first_ok ? 1 : 0;
        out << static_cast<char16_t>(charseTP[random(lo, charset_sizE - 1)]);
    }
}

void random_bytes(unsigned char* buf, int n) {
    for (int i = 0; i < n; ++i)
        buf[i] = static_cast<unsigned char>(random(0, 255));
}

void create_easy_key(TString& out) {
    setup_charset(url_charS, URL_SIZE);
    const long long length = random(10, 15);
    out = u"";
    bool after_symbol = false;
    for (long long pos = 0; pos < length; ++pos) {
        const bool first = out.Length() == 0;
        // The test is whether anything was kept, not the position. Until then index 0 is excluded,
        // which keeps the digit 0 from the front.
        const auto c = static_cast<char16_t>(url_charS[random(first ? 1 : 0, URL_SIZE - 1)]);
        if (is_symbol(c)) {
            // A rejected symbol is dropped without a new draw, so the key can come out shorter
            // than the length drawn.
            if (first || pos == length - 1 || after_symbol)
                continue; // the position stays empty
            after_symbol = true;
        } else {
            after_symbol = false;
        }
        out << c;
    }
}

bool draw_from_pool(TListN<int>& out, int n, TListN<int>& pool, TDrawValue draw) {
    const int size = pool.Num_ele();
    if (size < n || n < 0)
        return false;
    out.Stretch(n);
    int k = size;
    for (int t = 1; t <= n; ++t) {
        // Lists count from 1. From the pool 1 2 3 4, draws of 2 and then 1 take out 2 and 1; the
        // swaps leave 3 4 1 2, and the final cut keeps 3 4.
        const auto r = static_cast<int>(draw(1, k));
        out[t] = pool[r];
        if (r != k)
            pool.Swap(r, k);
        --k;
    }
    pool.Stretch(size - n);
    return true;
}

bool random_seq(TListN<int>& out, int n, TListN<int>& pool) { return draw_from_pool(out, n, pool, random); }

void consecutive(TListN<int>& list) {
    for (int i = 1; i <= list.Num_ele(); ++i)
        list[i] = i;
}

long long de_restrictx(long long x, long long lo, long long hi, int w) {
    const long long n = hi - lo + 1;
    long long p = 1;
    for (int k = 1; k < w; ++k)
        p *= ALLOWED_SIZE;
    // The factor's limits keep the result at exactly w digits. For x = 4 in 1..10 and w = 2, n is
    // 10 and p is 87, so the factor lies in 9..755 and the result in 93..7553, within 87..7568.
    // The remainder by 10 is 3, which is x - lo.
    return random(p / n + 1, ALLOWED_SIZE * p / n - 1) * n + (x - lo);
}

void random_seq(TListN<int>& list, int n) {
    if (num_RNG == 0) {
        debug_msg(u"Random # seed not initialized.\n   Picking new one.", 1);
        TString hex;
        if (!random_source_fetcH || !random_source_fetcH(hex) || !create_keys_hex(hex)) {
            info_box(u"Using default RNG", nullptr);
            // The default is generator 0 alone; with no generator counted, deriving would
            // refuse and leave the bank without one.
            num_RNG = 1;
            setup_random();
        }
    }
    const int m = list.Num_ele();
    for (int i = 1; i <= m; ++i)
        list[i] = i;
    // More elements than the list holds cannot be arranged: the whole list is.
    const int c = n == 0 || n > m ? m : n;
    // Each step fixes place k with an element from k..m, so stopping after c steps already gives a
    // random choice in random order.
    for (int k = 1; k <= c; ++k) {
        const auto r = static_cast<int>(random(k, m));
        if (r != k)
            list.Swap(k, r);
    }
    list.Stretch(c);
}
