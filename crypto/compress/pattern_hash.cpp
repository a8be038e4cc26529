// The pattern hash table.
#include "crypto/compress/pattern_hash.h"

#include "foundation/diag/debug_msg.h"
#include "foundation/text/tstring.h"

// Keeps patterns in a chained hash table held in one array: primary slots first, overflow entries
// behind them, linked by index. init_hash must run before anything is stored. A failed find_hash
// leaves the slot that add_hash needs, valid only until the table changes. Deletion unlinks an
// entry and returns overflow cells to the free list at col_avaiL, but never deletes the pattern
// itself.
THashEntry hash_tablE[HASH_ENTRIES];
int col_avaiL = -1;
TString hash_msG;

// 256^k reduced by the modulus; the reduction changes no hash, it only keeps sums small.
const int hash_multiplieR[7] = {1,
                                256,
                                65536,
                                static_cast<int>((1ULL << 24) % HASH_MOD),
                                static_cast<int>((1ULL << 32) % HASH_MOD),
                                static_cast<int>((1ULL << 40) % HASH_MOD),
                                static_cast<int>((1ULL << 48) % HASH_MOD)};

namespace {

constexpr int first_overflow = HASH_MOD;

// Only for overflow entries already unlinked from their chain: next is overwritten here, so the
// caller has to copy it first.
void free_entry(int k) {
    hash_tablE[k].pattern = nullptr;
    hash_tablE[k].next = col_avaiL;
    col_avaiL = k;
}

} // namespace

void init_hash() {
    for (int i = 0; i < HASH_MOD; ++i)
        hash_tablE[i] = THashEntry{};
    for (int k = first_overflow; k < HASH_ENTRIES; ++k)
        hash_tablE[k] = THashEntry{nullptr, k + 1};
    hash_tablE[HASH_ENTRIES - 1].next = -1;
    col_avaiL = first_overflow;
}

// The bytes 1, 2 give 3 + 1 + 2 * 256 = 516. Multipliers repeat after seven bytes, so swapping
// bytes 0 and 7 leaves the hash unchanged; that is one reason why lookups compare the bytes as
// well.
int hash_index(const unsigned char* bytes, int n) {
    unsigned long long h = static_cast<unsigned long long>(2 * n - 1);
    for (int i = 0; i < n; ++i)
        h += static_cast<unsigned long long>(bytes[i]) * static_cast<unsigned>(hash_multiplieR[i % 7]);
    return static_cast<int>(h % HASH_MOD);
}

int hash_index(TFPattern& p) { return hash_index(p.pEntry, p.len); }

TFPattern* find_hash(const unsigned char* bytes, int n, int h, int& slot) {
    slot = h;
    TFPattern* at = hash_tablE[h].pattern;
    // An empty primary slot means an empty chain, so next isn't looked at. The delete functions
    // keep this true.
    if (!at) {
        where_exiT = '-';
        return nullptr;
    }
    if (at->Same(bytes, n)) {
        where_exiT = 'F';
        return at;
    }
    int last = h;
    for (int k = hash_tablE[h].next; k != -1; k = hash_tablE[k].next) {
        TFPattern* entry = hash_tablE[k].pattern;
        if (!entry) {
            debug_msg(u"Collision entry is empty", 1);
            where_exiT = 'D';
            // The entry before the damage still has a successor, so add_hash will refuse this slot
            // instead of cutting the chain.
            slot = last;
            return nullptr;
        }
        if (entry->Same(bytes, n)) {
            where_exiT = 'C';
            slot = k;
            return entry;
        }
        last = k;
    }
    where_exiT = 'E';
    // Handing back the last entry lets add_hash append without walking the chain again.
    slot = last;
    return nullptr;
}

TFPattern* find_hash(TFPattern& p, int& slot, int* primary) {
    const int h = hash_index(p);
    if (primary)
        *primary = h;
    return find_hash(p.pEntry, p.len, h, slot);
}

int find_hash(TFPattern* p) {
    if (!p)
        return 0;
    int slot = 0;
    // Another object may hold the same bytes, so the pointers are compared; on a mismatch the
    // whole table is searched.
    if (find_hash(*p, slot, nullptr) == p)
        return slot;
    for (int k = 0; k < HASH_ENTRIES; ++k) {
        if (hash_tablE[k].pattern == p)
            return k;
    }
    return 0;
}

int next_hash(int i) { return i >= 0 && i < HASH_ENTRIES ? hash_tablE[i].next : -1; }

bool add_hash(TFPattern& p, int slot) {
    if (slot < 0 || slot >= HASH_ENTRIES)
        return false;
    THashEntry& at = hash_tablE[slot];
    if (!at.pattern) {
        at.pattern = &p;
    } else {
        if (col_avaiL == -1) {
            debug_msg(u"Collision list is full", 1);
            return false;
        }
        // Appending after a middle entry would overwrite its next and lose the rest of the chain.
        if (at.next != -1) {
            TString text(u"Adding to collision list after ");
            text << slot << u"\n   but it is not the last entry (->" << at.next << u")"
                 << u"\n   find_hash() exited at: " << static_cast<char16_t>(where_exiT);
            debug_msg(text.Str_ptr(), 1);
            return false;
        }
        const int k = col_avaiL;
        col_avaiL = hash_tablE[k].next;
        at.next = k;
        hash_tablE[k].next = -1;
        hash_tablE[k].pattern = &p;
    }
    // The last free overflow entry is never handed out.
    if (col_avaiL == -1 || hash_tablE[col_avaiL].next == -1) {
        debug_msg(u"Only 1 collision entry available", 1);
        // p is already stored at this point, so this false warns that space has run out and
        // doesn't mean p was left out.
        return false;
    }
    return true;
}

// Searches by content, so the entry removed is the one with equal bytes, whichever object it
// points at.
void delete_hash(TFPattern& p) {
    int slot = 0;
    int h = 0;
    if (!find_hash(p, slot, &h)) {
        debug_msg(u"Deleting an empty hash table entry", 1);
        return;
    }
    if (slot == h) {
        const int k = hash_tablE[h].next;
        if (k == -1) {
            hash_tablE[h].pattern = nullptr;
            return;
        }
        // The first overflow entry moves up into the primary slot, since a hole there would hide
        // the rest of the chain from find_hash.
        hash_tablE[h].pattern = hash_tablE[k].pattern;
        hash_tablE[h].next = hash_tablE[k].next;
        free_entry(k);
        return;
    }
    int before = h;
    while (hash_tablE[before].next != slot) {
        before = hash_tablE[before].next;
        if (before == -1) {
            debug_msg(u"Can't find the chain entry before %d", slot, 0, 1);
            return;
        }
    }
    hash_tablE[before].next = hash_tablE[slot].next;
    free_entry(slot);
}

// Compares pointers only, with no hashing or byte comparison. The remembered hash names the
// primary slot, not the entry, so it stays right when a deletion moves a pattern up the chain. It
// is reset to -1 once the pattern is unlinked here.
void delete_hash_entry(TFPattern* p) {
    const int h = p->hash;
    if (h < 0 || h >= HASH_MOD || !hash_tablE[h].pattern) {
        delete_hash(*p);
        return;
    }
    if (hash_tablE[h].pattern == p) {
        const int k = hash_tablE[h].next;
        if (k == -1) {
            hash_tablE[h].pattern = nullptr;
        } else {
            hash_tablE[h].pattern = hash_tablE[k].pattern;
            hash_tablE[h].next = hash_tablE[k].next;
            free_entry(k);
        }
        p->hash = -1;
        return;
    }
    int before = h;
    for (int k = hash_tablE[h].next; k != -1; before = k, k = hash_tablE[k].next) {
        if (hash_tablE[k].pattern == p) {
            hash_tablE[before].next = hash_tablE[k].next;
            free_entry(k);
            p->hash = -1;
            return;
        }
    }
    delete_hash(*p);
}
