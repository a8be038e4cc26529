/*
 * Keeps a short text of recent events in historY, with nexT as the index of its closing zero.
 * Characters go in through add_unit, which drops the oldest one once the text is full. Repeated
 * events are counted by rewriting the digits behind them.
 */
#include "foundation/diag/event_history.h"

#include <cstring>

#include "foundation/diag/messages.h"
#include "platform/os/state_resets.h"

char16_t historY[HISTORY_LEN + 1] = {};
int nexT = 0;
[[maybe_unused]] const bool state_reset = plat::os::keep_initial(historY, nexT);

namespace {

bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

void add_unit(char16_t c) {
    if (nexT < HISTORY_LEN) {
        historY[nexT++] = c;
    } else {
        // The new character briefly takes the place of the closing zero at index 40; the move
        // shifts it to 39, and the zero is put back below.
        historY[HISTORY_LEN] = c;
        std::memmove(historY, historY + 1, sizeof(char16_t) * HISTORY_LEN);
    }
    historY[nexT] = 0;
}

} // namespace

void clear_history() {
    nexT = 0;
    historY[0] = 0;
}

void show_history() {
    if (!test_mode())
        return;
    msg_box(nullptr, historY[0] ? historY : u"Missing message", u"History:", mb::ICONINFORMATION);
}

void add_hist_char(char c) { add_unit(static_cast<char16_t>(static_cast<unsigned char>(c))); }

void add_history(char c) {
    // Steps back over a count to the event before it: in "AB3" another B gives p = 2 and run = 3,
    // and the text becomes "AB4". An event without digits counts as 1, so its first repeat writes
    // 2.
    int p = nexT;
    while (p > 0 && is_digit(historY[p - 1]))
        --p;
    const char16_t wanted = static_cast<char16_t>(static_cast<unsigned char>(c));
    if (p == 0 || historY[p - 1] != wanted) {
        add_unit(wanted);
        return;
    }
    unsigned long long run = 1;
    if (p < nexT) {
        run = 0;
        for (int i = p; i < nexT; ++i)
            run = run * 10 + static_cast<unsigned>(historY[i] - u'0');
    }
    // The count is written anew behind its character; a longer count may push the
    // oldest characters out.
    nexT = p;
    historY[nexT] = 0;
    char digits[24];
    int n = 0;
    for (unsigned long long v = run + 1; v > 0 && n < 20; v /= 10)
        digits[n++] = static_cast<char>('0' + v % 10);
    while (n > 0)
        add_hist_char(digits[--n]);
}

void add_history(int n) {
    char digits[16];
    int k = 0;
    // Widened so that the lowest int can be negated.
    long long v = n;
    const bool negative = v < 0;
    if (negative)
        v = -v;
    do {
        digits[k++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    if (negative)
        add_hist_char('-');
    while (k > 0)
        add_hist_char(digits[--k]);
    // The comma ends the number, so a following add_history(char) does not take its digits for a
    // count.
    add_hist_char(',');
}
