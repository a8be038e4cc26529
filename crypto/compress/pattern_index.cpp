// Counting, cleaning and ordering the pattern index.
#include "crypto/compress/pattern_index.h"

#include <climits>
#include <utility>
#include <vector>

#include "crypto/charset/character_sets.h"
#include "crypto/compress/pattern_hash.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/sort/distribution_sort.h"
#include "foundation/text/tstring.h"
#include "platform/os/clock.h"

// Holds one compression's patterns in a 1-based list beside a shared hash table, counts their
// occurrences and decides which stay and which get the cheap ids. AddHash counts or appends; when
// the list is full it first makes room through Clean, which deletes through sweep so that list and
// table stay in step. Once counting is done, Sort ranks the patterns, searches the best P1MAX for
// text, prunes and numbers the rest by position. P1MAX, P2MAX, sort_bY and freq_offseT are globals
// that steer these steps, so their order matters.
uint32_t find_timE = 0;
uint32_t add_timE = 0;
uint32_t clean_timE = 0;
int num_cleanS = 0;

TFPIndex pattern_indeX;

// Ids above p1max take two characters, the first being one of the MSG_CHAR_SIZE - 1 - p1max left
// over. With 88 characters and p1max 77 that is 10 * 88 + 77 = 957.
int text_p2max(int p1max) { return (MSG_CHAR_SIZE - 1 - p1max) * MSG_CHAR_SIZE + p1max; }

void TFPIndex::Clear(bool for_text) {
    text = for_text;
    if (for_text) {
        P1MAX = ALLOWED_SIZE - 10;
        P2MAX = text_p2max(P1MAX);
    } else {
        P1MAX = 236;
        P2MAX = 1260;
    }
    Stretch(MAX_PATTERNS);
    Stretch(0);
    pass = 0;
}

int TFPIndex::Find(TFPattern* p) {
    for (int i = 1; i <= Num_ele(); ++i) {
        if (&(*this)[i] == p)
            return i;
    }
    return 0;
}

int TFPIndex::Find(TFPattern& p) {
    for (int i = 1; i <= Num_ele(); ++i) {
        if ((*this)[i] == p)
            return i;
    }
    return 0;
}

TFPattern* TFPIndex::FindHash(TFPattern& p, int& slot) { return find_hash(p, slot, nullptr); }

// Count and hash are left to the caller. The list grows before the pattern is allocated, so a
// failed Stretch leaves nothing to free.
TFPattern* TFPIndex::append(const unsigned char* bytes, int n) {
    const int at = Num_ele() + 1;
    if (!Stretch(at))
        return nullptr;
    auto* p = new TFPattern(n);
    Init(at, p);
    p->Set(bytes, n);
    return p;
}

bool TFPIndex::AddHash(const unsigned char* bytes, int n, int h) {
    // Cleaning comes before the lookup: it deletes hash entries, so a slot found earlier could no
    // longer be the right place for add_hash.
    if (Num_ele() >= MAX_PATTERNS && !Clean('C'))
        return false;
    int slot = 0;
    if (TFPattern* found = find_hash(bytes, n, h, slot)) {
        ++found->freq[pass];
        return true;
    }
    TFPattern* p = append(bytes, n);
    if (!p)
        return false;
    p->freq[pass] = 1;
    p->hash = h;
    return add_hash(*p, slot);
}

bool TFPIndex::AddHash(TFPattern& p) {
    if (Num_ele() >= MAX_PATTERNS && !Clean('C'))
        return false;
    int slot = 0;
    int h = 0;
    if (TFPattern* found = find_hash(p, slot, &h)) {
        ++found->freq[pass];
        return true;
    }
    TFPattern* fresh = append(p.pEntry, p.len);
    if (!fresh)
        return false;
    *fresh = p;
    fresh->freq[pass] = 1;
    fresh->hash = h;
    return add_hash(*fresh, slot);
}

int TFPIndex::Add(TFPattern& p) {
    if (const int at = Find(p)) {
        ++(*this)[at].freq[1];
        return at;
    }
    if (Num_ele() >= MAX_PATTERNS && !Clean('C'))
        return 0;
    if (TFPattern* fresh = append(p.pEntry, p.len))
        *fresh = p;
    return 0;
}

int TFPIndex::sweep(int first, char mode, int limit, bool stop_at_kept) {
    const int n = Num_ele();
    TFPattern** const slots = Slots(1, n);
    if (!slots || first < 1)
        return 0;
    // The patterns lie all over the pool, their slots all over the hash table: those a few
    // steps ahead are asked for early, the pattern first, then its slot.
    constexpr int AHEAD = 16;
    constexpr int NEARER = 8;
    const auto which = static_cast<TWhichPass>(pass);
    int deleted = 0;
    int lowest = n + 1;
    for (int i = n; i >= first && deleted < limit; --i) {
        if (i - AHEAD >= first)
            __builtin_prefetch(slots[i - 1 - AHEAD]);
        // Reading hash here touches the pattern asked for eight steps earlier. The walk goes
        // downward, so no slot ahead has been emptied yet.
        if (i - NEARER >= first)
            if (const int h = slots[i - 1 - NEARER]->hash; h >= 0 && h < HASH_MOD)
                __builtin_prefetch(&hash_tablE[h]);
        TFPattern* const p = slots[i - 1];
        if (!p->Delete(mode, which)) {
            if (stop_at_kept)
                break;
            continue;
        }
        // The hash entry goes first, while p is still there to be looked up; ToDelete then empties
        // the list slot.
        delete_hash_entry(p);
        ToDelete(i);
        lowest = i;
        ++deleted;
    }
    if (deleted == 0)
        return 0;
    // The gaps close from the lowest one on, the order of the rest kept.
    int to = lowest;
    // With 2 and 4 of five deleted, to starts at 2: pattern 3 moves to 2, 5 to 3, and the emptied
    // slots end up at the tail that Stretch(3) cuts off.
    for (int i = lowest; i <= n; ++i)
        if (slots[i - 1])
            std::swap(slots[to++ - 1], slots[i - 1]);
    Stretch(n - deleted);
    return deleted;
}

// True means that something went or that nothing had to; for a mode such as 'S' false just says
// that no pattern was dropped.
bool TFPIndex::Clean(char mode) {
    const uint32_t start = plat::os::tick_count();
    ++num_cleanS;
    freq_offseT = 0;
    const int n = Num_ele();
    int first = 1;
    int quota = INT_MAX;
    bool done = false;
    if (mode == 'M') {
        first = P2MAX + 1;
        done = n <= P2MAX;
    } else if (mode == 'C') {
        quota = CLEAN_STEP;
    } else if (mode == 'I') {
        quota = n - CLEAN_TO;
        done = n <= CLEAN_TO;
    }
    if (done) {
        clean_timE += plat::os::tick_count() - start;
        return true;
    }
    int deleted = sweep(first, mode, quota, false);
    if (mode == 'C' || mode == 'I') {
        // Every extra sweep raises the cut-off count by one and drops the rarer patterns.
        // Sorted by the counts of the first pass, those under it are the last ones, so in
        // that pass the sweep ends at the first pattern it keeps.
        while (deleted < quota && Num_ele() > 0) {
            const bool sorted = SortFreq();
            ++freq_offseT;
            deleted += sweep(1, 'C', quota - deleted, sorted && pass == FIRST_PASS);
        }
    }
    clean_timE += plat::os::tick_count() - start;
    if (deleted > 0)
        return true;
    if (mode == 'C') {
        TString report(u"Can't clean the patterns\n   (action=");
        report << static_cast<char16_t>(mode) << u" #patterns=" << n << u")";
        debug_msg(report.Str_ptr(), 1);
    }
    return false;
}

bool TFPIndex::SortFreq() {
    sort_bY = 'F';
    // Without its work arrays the sort leaves the list as it was.
    const bool can_sort = class_counT != nullptr;
    sort<TFPattern>(*this, 1, true);
    return can_sort;
}

void TFPIndex::Calc(int one_size) {
    id_size = one_size;
    for (int i = 1; i <= Num_ele(); ++i)
        (*this)[i].Calc(one_size, static_cast<TWhichPass>(pass));
}

// Patterns up to P1MAX count with saved1 in both sums; from there to P2MAX all_one still takes
// saved1 but actual takes saved2. Losses count as zero and patterns past P2MAX are ignored.
void TFPIndex::NumSaved(int& all_one, int& actual) {
    const int n = Num_ele();
    const int k1 = P1MAX < n ? P1MAX : n;
    const int k2 = P2MAX < n ? P2MAX : n;
    all_one = 0;
    for (int i = 1; i <= k1; ++i) {
        const int s1 = (*this)[i].saved1;
        all_one += s1 > 0 ? s1 : 0;
    }
    actual = all_one;
    for (int i = k1 + 1; i <= k2; ++i) {
        const TFPattern& p = (*this)[i];
        all_one += p.saved1 > 0 ? p.saved1 : 0;
        actual += p.saved2 > 0 ? p.saved2 : 0;
    }
}

void TFPIndex::SetIds() {
    for (int i = 1; i <= Num_ele(); ++i)
        (*this)[i].id = i;
}

void TFPIndex::Sort() {
    if (Num_ele() < 1)
        return;
    Calc(0);
    sort_bY = 'A';
    sort<TFPattern>(*this, 1, true);

    if (text) {
        const int s = MSG_CHAR_SIZE;
        int p = get_p1max(s - 1, s - 1, Num_ele());
        // Each trial leaves P1MAX and P2MAX changed, since NumSaved reads them; a step from 77 to
        // 78 wins one single-character id and lowers P2MAX from 957 to 870.
        auto total_at = [this](int p1) {
            P1MAX = p1;
            P2MAX = text_p2max(p1);
            int all_one = 0;
            int actual = 0;
            NumSaved(all_one, actual);
            return actual;
        };
        int total = total_at(p);
        while (p + 1 <= s - 1) {
            const int next = total_at(p + 1);
            if (next <= total)
                break;
            ++p;
            total = next;
        }
        // The last trial may have been the rejected p + 1, so both limits are put back to the best
        // p.
        P1MAX = p;
        P2MAX = text_p2max(p);
    }

    SetIds();
    Calc(0);
    if (Clean('S'))
        SetIds();

    if (Num_ele() > P2MAX) {
        // Not a strict weak order: only the insertion pass gives the order texts depend on.
        sort_bY = 'S';
        sort<TFPattern>(*this, 1);
        SetIds();
        Calc(0);
        if (Clean('S'))
            SetIds();
        // No renumbering after this: only positions past P2MAX can go, so the ids before them
        // still match.
        Clean('M');
    }
}
