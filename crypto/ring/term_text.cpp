/*
 * Writes the nonzero terms that a callback supplies, in either order, or just a notice while
 * DEBUG_POLY is off.
 */
#include "crypto/ring/term_text.h"

#include "crypto/state/engine_state.h"

void append_terms(TString& s, int upper, char style, const std::function<TTermValue(int)>& term) {
    if (!DEBUG_POLY) {
        s << u"Debug is off";
        return;
    }
    const bool rising = style == 'A' || style == 'I';
    bool wrote = false;
    for (int k = 0; k <= upper; ++k) {
        const int i = rising ? k : upper - k;
        const TTermValue t = term(i);
        if (t.num == 0)
            continue;
        // Tests s itself, not `wrote`, so text already in s is also set apart from the first term;
        // a negative number brings its own sign.
        if (s.Length() > 0) {
            s << u" ";
            if (t.num > 0)
                s << u"+";
        }
        if (t.den != 1)
            s << t.num << u"/" << t.den;
        else if (t.num == -1 && i >= 1)
            s << u"-";
        else if (!(t.num == 1 && i >= 1))
            s << t.num;
        if (i == 1)
            s << u"x";
        else if (i >= 2)
            s << u"x^" << i;
        wrote = true;
    }
    if (!wrote)
        s << u"0";
}
