/*
 * Helpers that work on lists through their public indexing; the look-ups give the first match and
 * use 0 for none, which relies on lists numbered from 1.
 */
#include "foundation/lists/list_functions.h"

#include "foundation/text/tstring.h"

int num_true(TListN<bool>& list, int n) {
    if (n == 0)
        n = list.Num_ele();
    int count = 0;
    for (int i = n; i >= 1; --i)
        if (list[i])
            ++count;
    return count;
}

// Positions 1, 5, 9 with entry 1 removed and delta 0 give a delta of 4 and leave 1, 5. Entries of
// zero or below are not shifted.
void remove_ptr(TListN<int>& list, int i, int delta) {
    if (list.Num_ele() <= 0)
        return;
    if (i < list.Lower() || i > list.Upper()) {
        list.Err_msg("remove_ptr subscript out of range:", i);
        return;
    }
    // The gap has to be read before Remove closes it up; the last entry has no successor, and
    // nothing after it needs lowering.
    if (delta <= 0 && i < list.Num_ele())
        delta = list[i + 1] - list[i];
    list.Remove(i);
    for (int k = i; k <= list.Upper(); ++k)
        if (list[k] > 0)
            list[k] -= delta;
}

int sign(const TString&) { return 1; }

int find_str(const char16_t* text, TListN<TString>& list, short flags, int from) {
    const int start = from < list.Lower() ? list.Lower() : from;
    if (start > list.Upper())
        return 0;
    for (int i = start; i <= list.Upper(); ++i)
        if (list[i].Contains(text, flags))
            return i;
    return 0;
}

int find_eq(const char16_t* text, TListN<TString>& list, short flags) {
    for (int i = list.Lower() < 1 ? 1 : list.Lower(); i <= list.Upper(); ++i)
        if (list[i].Eq(text, flags))
            return i;
    return 0;
}
