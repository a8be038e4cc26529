// Developer reports of the hash table. Nothing in the compression depends on them; they
// name entries, slots, lengths and counts, never pattern bytes.
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "crypto/bank/generator_bank.h"
#include "crypto/bank/random_draws.h"
#include "crypto/compress/pattern_hash.h"
#include "crypto/compress/pattern_index.h"
#include "crypto/compress/pattern_report.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/lists/tlistn.h"
#include "foundation/text/number_text.h"
#include "foundation/text/tstring.h"
#include "platform/os/clock.h"

// Checks that the hash table and the pattern index agree, and measures how evenly the hash
// spreads. hash_stats compares index and table in both directions unless quick, walks the chains
// from the primary slots, counts the free list and shows a box when asked to or when something
// disagrees. test_hash stands apart: it puts made-up patterns through hash_index and tallies the
// slots in hash_freQ, without entering them in the table. The chain figures stay in globals after
// each completed walk.
double perc_chainS = 0;
double avg_chaiN = 0;
int max_chaiN = 0;
int hash_freQ[HASH_MOD];

namespace {

constexpr int MAX_LISTED = 11;
constexpr int MAX_BAD_LISTED = 10;

void append_title(TString& out, const char* title) {
    if (!title || !*title)
        return;
    if (!out.IsBlank())
        out << u"\n";
    out << title << u": ";
}

// Up to `decimals` decimals; a fraction of all zeros is left out.
void append_decimal(TString& out, double v, short decimals) {
    // DECIMALS is a shared setting that the output of v reads; without the restore later numbers
    // would take over this call's decimals.
    const short before = DECIMALS;
    DECIMALS = static_cast<short>(-decimals);
    out << v;
    DECIMALS = before;
}

// Entries counted per pattern length, apart for even and odd primary slots.
struct TParityCounts {
    int num_even[MAX_PATTERN_LEN + 1] = {};
    int num_odd[MAX_PATTERN_LEN + 1] = {};

    void Count(int slot, const TFPattern* p) {
        if (!p || p->len < 0 || p->len > MAX_PATTERN_LEN)
            return;
        // slot is the head of the chain, so an entry in the overflow space counts under its
        // primary slot's parity, not its own.
        ++(slot % 2 == 0 ? num_even : num_odd)[p->len];
    }
    void Append(TString& out) const {
        out << u"\n  Even:";
        for (int len = 0; len <= MAX_PATTERN_LEN; ++len) {
            const int all = num_even[len] + num_odd[len];
            // Lengths without entries are skipped, which also avoids dividing by zero. The share
            // is cut to a whole number: 2 even and 1 odd give 66%.
            if (all > 0)
                out << u" " << len << u":" << num_even[len] * 100 / all << u"%";
        }
    }
};

} // namespace

void show_chain(TString& out, const char* title, int start, int mark1, int mark2) {
    // When the chain starts at mark2 nothing is added, not even the title; a mark2 that is no
    // entry, such as -2, switches this off.
    if (start != mark2) {
        append_title(out, title);
        int steps = 0;
        // The step limit ends a chain that loops. Entry 5 linked to 131080, with mark1 131080,
        // prints as 5 -> (131080) ->.
        for (int k = start; k >= 0 && k < HASH_ENTRIES && steps < HASH_ENTRIES; k = hash_tablE[k].next, ++steps) {
            if (steps > 0)
                out << u" ";
            if (k == mark1)
                out << u"(" << k << u")";
            else if (k == mark2)
                out << u"[" << k << u"]";
            else
                out << k;
            out << u" ->";
        }
    }
    // A star in the title shows everything gathered so far and empties out for the next report.
    if (title && std::strchr(title, '*')) {
        test_box(out.Str_ptr());
        out = u"";
    }
}

// Chains gather in hash_msG over several calls until a title with a star shows them.
void show_chain(const char* title, int start, int mark1, int mark2) {
    show_chain(hash_msG, title, start, mark1, mark2);
}

namespace {

// Every indexed pattern is found at its own entry, and every entry of the table belongs to
// the index. Lists up to MAX_LISTED cases of each; true when anything is wrong.
bool check_index_entries(TString& missing, TString& extra) {
    bool problem_found = false;
    const int n = pattern_indeX.Num_ele();
    int listed = 0;
    std::unordered_set<const TFPattern*> indexed;
    indexed.reserve(static_cast<size_t>(n) * 2);
    for (int i = 1; i <= n; ++i) {
        TFPattern* p = &pattern_indeX[i];
        indexed.insert(p);
        int slot = 0;
        int first = 0;
        // Compares addresses, not bytes: an equal pattern found at another entry counts as a
        // problem too.
        if (find_hash(*p, slot, &first) == p)
            continue;
        problem_found = true;
        if (listed++ >= MAX_LISTED)
            continue;
        const int k = find_hash(p);
        if (k == 0) {
            missing << u"\nfind_hash(" << i << u") !point to " << i;
        } else {
            missing << u"\nk=" << k << u" first=" << first << u" i=" << i << u" ";
            show_chain(missing, nullptr, first, k, -2);
        }
    }
    int extras = 0;
    // Needs the finished set of indexed patterns, hence a second pass; it covers primary and
    // overflow entries alike.
    for (int k = 0; k < HASH_ENTRIES; ++k) {
        const TFPattern* p = hash_tablE[k].pattern;
        if (!p || indexed.count(p))
            continue;
        problem_found = true;
        if (extras++ < MAX_LISTED)
            extra << u"\n@" << k;
    }
    return problem_found;
}

// What a walk along the chains of all primary slots finds.
struct TChainWalk {
    TParityCounts parity;
    TString bad;
    int occupied = 0;
    int chains = 0;
    int chain_total = 0;
    int longest = 0;
    // Entries reached past the head of a chain; with the free ones they must add up to
    // HASH_OVERFLOW.
    int in_use = 0;
    int bad_listed = 0;
    bool problem_found = false;
};

// False after reporting a pattern length that no build makes: the rest of the table cannot
// be trusted to be walked.
bool walk_chains(TChainWalk& walk) {
    for (int slot = 0; slot < HASH_MOD; ++slot) {
        // Anything chained behind an empty primary slot is not walked; it would show as a gap
        // between the overflow total and HASH_OVERFLOW.
        if (!hash_tablE[slot].pattern)
            continue;
        ++walk.occupied;
        int length = 0;
        for (int k = slot; k != -1 && length <= HASH_OVERFLOW; k = hash_tablE[k].next) {
            TFPattern* q = hash_tablE[k].pattern;
            if (k != slot) {
                ++length;
                ++walk.in_use;
            }
            if (!q)
                continue;
            if (q->len < 2 || q->len > MAX_W) {
                TString text(u"Length for hash_tablE[");
                text << k << u"] = " << q->len;
                debug_msg(text.Str_ptr(), 1);
                return false;
            }
            walk.parity.Count(slot, q);
            // Every pattern on a chain must hash to the slot that heads it, or a lookup starting
            // from its hash would miss it.
            const int h = hash_index(*q);
            if (h != slot) {
                walk.problem_found = true;
                if (walk.bad_listed++ < MAX_BAD_LISTED)
                    walk.bad << u"\n@" << k << u"->" << h << u" (instead of " << slot << u")";
            }
        }
        if (length > 0) {
            ++walk.chains;
            walk.chain_total += length;
            walk.longest = length > walk.longest ? length : walk.longest;
        }
    }
    return true;
}

int free_overflow_entries() {
    int available = 0;
    // A looping free list ends at HASH_OVERFLOW + 1, a count that can't match the expected total.
    for (int k = col_avaiL; k != -1 && available <= HASH_OVERFLOW; k = hash_tablE[k].next)
        ++available;
    return available;
}

// Fills hash_freQ with 131,071 random patterns of length len. Their leading byte pairs
// spell a shuffled 1..131,071 (high byte first), so no two collide there; the rest is noise.
void spread_random_patterns(int len) {
    TListN<int> twobyte("twobyte");
    twobyte.Stretch(HASH_MOD);
    random_seq(twobyte, 0);
    for (int& count : hash_freQ)
        count = 0;
    unsigned char bytes[MAX_PATTERN_LEN] = {};
    for (int i = 1; i <= twobyte.Num_ele(); ++i) {
        const int v = twobyte[i];
        bytes[0] = static_cast<unsigned char>(v >> 8);
        bytes[1] = static_cast<unsigned char>(v & 0xFF);
        for (int k = 2; k < len; ++k)
            bytes[k] = static_cast<unsigned char>(random(0, 255));
        ++hash_freQ[hash_index(bytes, len)];
    }
}

// The slots whose count is neither the least, the most nor the average, while the list
// stays within 99 characters, with how many there are and their mean count.
void append_between(TString& report, int least, int most, double average) {
    const int rounded = static_cast<int>(std::lround(average));
    int between = 0;
    long long between_total = 0;
    TString listed;
    for (int slot = 0; slot < HASH_MOD; ++slot) {
        const int c = hash_freQ[slot];
        if (c == least || c == most || c == rounded)
            continue;
        ++between;
        between_total += c;
        TString entry;
        entry << u"\n" << slot << u": " << c;
        // An entry that does not fit is left out of the list but still counted, and a shorter one
        // may follow it.
        if (listed.Length() + entry.Length() <= 99)
            listed << entry;
    }
    report << u"\nbetween: #" << between << u" Avg: ";
    append_decimal(report, between > 0 ? static_cast<double>(between_total) / between : 0.0, 2);
    report << listed;
}

} // namespace

// Returns true whenever a box was shown, so with show set true does not mean trouble; a walk given
// up early also gives true.
bool hash_stats(const char* where, bool quick, bool show) {
    const uint32_t start = plat::os::tick_count();
    TString missing;
    TString extra;
    bool problem_found = !quick && check_index_entries(missing, extra);
    TChainWalk walk;
    if (!walk_chains(walk))
        return true;
    problem_found = problem_found || walk.problem_found;
    // Share of occupied slots with a chain: 30 chains on 200 occupied slots give 15. A walk given
    // up early leaves the three figures as they were.
    perc_chainS = walk.occupied > 0 ? walk.chains * 100.0 / walk.occupied : 0;
    avg_chaiN = walk.chains > 0 ? static_cast<double>(walk.chain_total) / walk.chains : 0;
    max_chaiN = walk.longest;
    const int available = free_overflow_entries();
    // Each overflow entry is either on a chain or on the free list; a different sum means one was
    // lost or counted twice.
    const bool counts_disagree = walk.in_use + available != HASH_OVERFLOW;
    if (!(show || problem_found || counts_disagree))
        return false;
    TString report(u"Hash table stats @");
    report << where << u": (" << pattern_indeX.Num_ele() << u" patterns)\n  % chains: ";
    append_decimal(report, perc_chainS, 1);
    report << u"\n  Average chain length: ";
    append_decimal(report, avg_chaiN, 2);
    report << u"\n  Max chain length: " << max_chaiN << u"\n  Collision space: " << walk.in_use << u"\n  Available: "
           << available;
    if (counts_disagree)
        report << u" (Total != " << HASH_OVERFLOW << u")";
    walk.parity.Append(report);
    report << u"\nMissing:" << missing << u"\nExtra:" << extra << u"\nBad chain entries:" << walk.bad << u"\nElapsed: "
           << static_cast<int>(plat::os::tick_count() - start);
    test_box(report.Str_ptr());
    return true;
}

void test_hash(int len) {
    // spread_random_patterns writes two leading bytes and fills a buffer of MAX_PATTERN_LEN, so
    // len is held between these.
    if (len < 2)
        len = 2;
    if (len > MAX_PATTERN_LEN)
        len = MAX_PATTERN_LEN;
    spread_random_patterns(len);
    // Stays -1 until the first slot with a hit; slots run upward, so the last hit is the highest.
    int low_slot = -1;
    int high_slot = -1;
    int zero = 0;
    int one = 0;
    // Patterns, not slots: how many fell into even and into odd slots.
    long long even = 0;
    long long odd = 0;
    int least = hash_freQ[0];
    int most = hash_freQ[0];
    long long total = 0;
    for (int slot = 0; slot < HASH_MOD; ++slot) {
        const int c = hash_freQ[slot];
        total += c;
        (slot % 2 == 0 ? even : odd) += c;
        zero += c == 0;
        one += c == 1;
        least = c < least ? c : least;
        most = c > most ? c : most;
        if (c > 0) {
            if (low_slot < 0)
                low_slot = slot;
            high_slot = slot;
        }
    }
    const double average = static_cast<double>(total) / HASH_MOD;
    double deviation = 0;
    // Mean absolute deviation, not the standard one: counts 0, 1 and 2 around an average of 1 give
    // 2 / 3, shown as 0.667.
    for (int slot = 0; slot < HASH_MOD; ++slot)
        deviation += hash_freQ[slot] > average ? hash_freQ[slot] - average : average - hash_freQ[slot];
    deviation /= HASH_MOD;
    TString report(u"Stats: (len=");
    report << len << u")\nMin index: " << low_slot << u" Max index: " << high_slot << u"\n#zero: " << zero
           << u"\n#even: " << even << u" #odd: " << odd << u"\n#one: " << one << u"\nmin: " << least << u"\naverage: ";
    append_decimal(report, average, 2);
    report << u"\nmax: " << most << u"\ndev: ";
    append_decimal(report, deviation, 3);
    append_between(report, least, most, average);
    info_box(report.Str_ptr(), nullptr);
}
