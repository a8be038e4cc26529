// Operations on a page's list of layout items.

#include "forms/layout/wtextm.h"
#include "forms/metrics/text_measure.h"
#include "foundation/sort/distribution_sort.h"

int get_last_text(TListR<TWtext1>& list) {
    // An index of 0 means there is no text, since list positions start at 1.
    for (int i = list.Num_ele(); i >= 1; --i)
        if (!list[i].IsCommand())
            return i;
    return 0;
}

void create(TListR<TWtext1>& list, bool scramble) {
    const int n = list.Num_ele();
    for (int i = 1; i <= n; ++i) {
        // Going forward, a ')' takes over the item before it, which has already been created, so a
        // run of them passes the same item along.
        if (i > 1 && list[i].kind == u')')
            list[i].Set(list[i - 1]);
        list[i].Create(scramble);
    }
    // The '(' items need the item after them, so this waits until all are created and runs
    // backward to let a run of '(' chain.
    for (int i = n; i >= 1; --i)
        if (i < n && list[i].kind == u'(')
            list[i].Set(list[i + 1]);
}

void remove_null_commands(TListR<TWtext1>& list, int& a, int& b) {
    const bool keep_a = a > 0, keep_b = b > 0;
    // Running backward also clears nested pairs: in "( ( ) )" the inner pair goes at i = 2, and
    // the outer two are then neighbours at i = 1.
    for (int i = list.Num_ele() - 1; i >= 1; --i) {
        // After a removal at the end of the list, i + 1 can lie past the last item, so the count
        // is checked first.
        if (i + 1 > list.Num_ele() || list[i].kind != u'(' || list[i + 1].kind != u')')
            continue;
        list.Remove(i + 1);
        list.Remove(i);
        // An index behind the pair moves with its item: with the pair at 3 and 4, a = 7 becomes 5.
        if (keep_a && a > i + 1)
            a -= 2;
        if (keep_b && b > i + 1)
            b -= 2;
    }
}

void sort_text(TListR<TWtext1>& list, int& a, int& b) {
    remove_null_commands(list, a, b);
    sort<TWtext1>(list, 1);
}

void sort_row(TListR<TWtext1>& list, int& a, int& b) {
    remove_null_commands(list, a, b);
    int h = LINE_HEIGHT;
    for (int i = list.Num_ele(); i >= 1; --i) {
        if (list[i].IsCommand())
            continue;
        const int item_h = list[i].y2 - list[i].y1;
        if (h == 0 || item_h < h)
            h = item_h;
    }
    // A zero height would divide by zero in the snapping below; the list then stays unsorted.
    if (h == 0)
        return;
    // Each top snaps to the nearest multiple of h, offset by OBJ_GAP, so texts of nearly equal
    // height sort as one row: with h = 20, a top 33 past the gap gives d = 10 - 43 % 20 = 7 and
    // lands on 40.
    for (int i = 1; i <= list.Num_ele(); ++i) {
        TWtext1& item = list[i];
        if (item.IsEmpty())
            continue;
        // C++ keeps the remainder's sign with the dividend, as the snapping expects.
        const int d = h / 2 - ((item.y1 + h / 2 - OBJ_GAP) % h);
        item.y1 += d;
        item.y2 += d;
    }
    sort<TWtext1>(list, 1);
}

bool is_overlap(TListR<TWtext1>& list, int i, int j) {
    if (i < 1 || j < 1 || i > list.Num_ele() || j > list.Num_ele())
        return false;
    TWtext1& p = list[i];
    TWtext1& q = list[j];
    if (p.IsEmpty() || q.IsEmpty() || p.IsCommand() || q.IsCommand())
        return false;
    // Strict comparisons, so items that only share an edge do not overlap.
    return p.x1 < q.x2 && q.x1 < p.x2 && p.y1 < q.y2 && q.y1 < p.y2;
}
