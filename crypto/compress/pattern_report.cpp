// Developer reports of the hash table. Nothing in the compression depends on them; they
// name entries, slots and counts, never pattern bytes.
#include <cstring>

#include "crypto/compress/pattern_hash.h"
#include "crypto/compress/pattern_index.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/text/tstring.h"
#include "platform/os/clock.h"

namespace {

constexpr int MAX_LISTED = 11;

void append_title(TString& out, const char* title) {
    if (!title || !*title)
        return;
    if (!out.IsBlank())
        out << u"\n";
    out << title << u": ";
}

} // namespace

void show_chain(TString& out, const char* title, int start, int mark1, int mark2) {
    if (start != mark2) {
        append_title(out, title);
        int steps = 0;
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
    if (title && std::strchr(title, '*')) {
        test_box(out.Str_ptr());
        out = u"";
    }
}

void show_chain(const char* title, int start, int mark1, int mark2) { show_chain(hash_msG, title, start, mark1, mark2); }

bool hash_stats(const char* where, bool quick, bool show) {
    const uint32_t start = plat::os::tick_count();
    bool problem_found = false;
    TString missing;
    TString extra;
    TString bad;
    const int n = pattern_indeX.Num_ele();
    if (!quick) {
        int listed = 0;
        for (int i = 1; i <= n; ++i) {
            TFPattern* p = &pattern_indeX[i];
            int slot = 0;
            int first = 0;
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
        int used = 0;
        for (int k = 0; k < HASH_ENTRIES; ++k)
            used += hash_tablE[k].pattern ? 1 : 0;
        if (used != n) {
            problem_found = true;
            extra << u" " << used << u" entries for " << n << u" patterns";
        }
    }
    int chains = 0;
    int chain_total = 0;
    int longest = 0;
    int bad_listed = 0;
    int in_use = 0;
    for (int slot = 0; slot < HASH_MOD; ++slot) {
        TFPattern* p = hash_tablE[slot].pattern;
        if (!p)
            continue;
        if (p->len < 2 || p->len > MAX_W) {
            TString text(u"Length for hash_tablE[");
            text << slot << u"] = " << p->len;
            debug_msg(text.Str_ptr(), 1);
            return true;
        }
        int length = 0;
        for (int k = hash_tablE[slot].next; k != -1; k = hash_tablE[k].next) {
            ++length;
            ++in_use;
            TFPattern* q = hash_tablE[k].pattern;
            if (q && hash_index(*q) != slot && bad_listed < 10) {
                ++bad_listed;
                problem_found = true;
                bad << u"\n@" << k << u"->" << hash_index(*q) << u" (instead of " << slot << u")";
            }
        }
        if (length > 0) {
            ++chains;
            chain_total += length;
            longest = length > longest ? length : longest;
        }
    }
    int available = 0;
    for (int k = col_avaiL; k != -1 && available <= HASH_OVERFLOW; k = hash_tablE[k].next)
        ++available;
    if (!(show || problem_found))
        return false;
    TString report(u"Hash table stats @");
    report << where << u": (" << n << u" patterns)\n  % chains: " << (n > 0 ? chains * 100 / n : 0)
           << u"\n  Average chain length: " << (chains > 0 ? chain_total / chains : 0)
           << u"\n  Max chain length: " << longest << u"\n  Collision space: " << in_use << u"\n  Available: "
           << available;
    if (in_use + available != HASH_OVERFLOW)
        report << u" (Total != " << HASH_OVERFLOW << u")";
    report << u"\nMissing:" << missing << u"\nExtra:" << extra << u"\nBad chain entries:" << bad << u"\nElapsed: "
           << static_cast<int>(plat::os::tick_count() - start);
    test_box(report.Str_ptr());
    return true;
}
