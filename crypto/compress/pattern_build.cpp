// The index build shared by the text and byte compressors.
#include "crypto/compress/pattern_build.h"

#include "crypto/compress/pattern_hash.h"
#include "crypto/compress/pattern_index.h"
#include "crypto/state/engine_state.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/program_hooks.h"
#include "platform/os/clock.h"
#include "platform/os/state_resets.h"

// Builds the pattern index in two passes over the input, block by block through file_blocK. The
// counting pass (start_index, then count_block) enters candidates of rising width into
// pattern_indeX by running hash sums and cleans after each width. finish_index goes over the same
// blocks again, so its source must be back at the start; check_block parses them and counts the
// uses in freq[1], then the index is cleaned, sorted and totalled. Both passes share the index,
// hash table and block buffer, so builds can't overlap.
char compression_typE = '1';
char choose_methoD = 'A';
char better_methoD = 'B';
char infreq_methoD = 'F';
int block_nuM = -1;
bool ALL_PATTERNS = true;
[[maybe_unused]] const bool state_reset =
    plat::os::keep_initial(compression_typE, choose_methoD, better_methoD, infreq_methoD, block_nuM, ALL_PATTERNS);

namespace {

// Running hash sums of the block: sum_at[pos] is the hash sum (without the length term)
// of the sum_widtH bytes at pos, so each wider count adds one byte per position instead of
// hashing every candidate from its start.
unsigned sum_at[PATTERN_BLOCK];
int sum_widtH = 0;
int block_lengtH = 0;

// Widens the sums from w - 1 to w bytes. At any other stored width, as for w = 2 after new_block,
// the first w - 1 bytes are summed again from zero. Positions past n - w keep shorter sums, which
// add_patterns doesn't read.
void advance_sums(int w, int n) {
    if (sum_widtH != w - 1) {
        for (int pos = 0; pos < n; ++pos)
            sum_at[pos] = 0;
        for (int k = 0; k < w - 1; ++k) {
            const unsigned m = static_cast<unsigned>(hash_multiplieR[k % 7]);
            for (int pos = 0; pos + k < n; ++pos)
                sum_at[pos] = (sum_at[pos] + file_blocK[pos + k] * m) % HASH_MOD;
        }
    }
    const unsigned m = static_cast<unsigned>(hash_multiplieR[(w - 1) % 7]);
    for (int pos = 0; pos + w - 1 < n; ++pos)
        sum_at[pos] = (sum_at[pos] + file_blocK[pos + w - 1] * m) % HASH_MOD;
    sum_widtH = w;
}

// The length term (3 for w = 2, 5 for w = 3) changes with the width, so it stays out of the
// running sums. The result must equal hash_index for the same bytes, or lookups would search the
// wrong chain.
int with_length(unsigned sum, int w) { return static_cast<int>((sum + static_cast<unsigned>(2 * w - 1)) % HASH_MOD); }

// The text as blocks of 32,768 characters.
struct TTextBlocks {
    TString* text;
    int next;
};

int next_text_block(void* context) {
    auto* blocks = static_cast<TTextBlocks*>(context);
    const int length = blocks->text->Length();
    const char16_t* s = blocks->text->Str_ptr();
    int n = length - blocks->next;
    if (n <= 0)
        return 0;
    if (n > PATTERN_BLOCK)
        n = PATTERN_BLOCK;
    for (int k = 0; k < n; ++k)
        file_blocK[k] = static_cast<unsigned char>(s[blocks->next + k]);
    blocks->next += n;
    return n;
}

} // namespace

void new_block(int n) {
    sum_widtH = 0;
    block_lengtH = n;
}

int add_patterns(int w, int n) {
    if (w < 1 || w > MAX_PATTERN_LEN || n > PATTERN_BLOCK)
        return -1;
    // Only a changed length is noticed here: another block of the same length needs new_block
    // first, or sums of the old bytes would be carried on.
    if (block_lengtH != n)
        new_block(n);
    advance_sums(w, n);
    // With w = 4 and n = 10, a step of 1 gives 7 candidates (0 to 6), a step of w only 2 (0 and
    // 4).
    const int step = ALL_PATTERNS ? 1 : w;
    // The table and the patterns are far larger than the caches: fetch the slot of a
    // candidate a few positions ahead while this one is counted, and the pattern in the slot
    // fetched so for a nearer one.
    constexpr int AHEAD = 8;
    constexpr int NEARER = 4;
    int counted = 0;
    for (int pos = 0; pos <= n - w; pos += step) {
        const int ahead = pos + AHEAD * step;
        if (ahead <= n - w)
            __builtin_prefetch(&hash_tablE[with_length(sum_at[ahead], w)]);
        const int nearer = pos + NEARER * step;
        if (nearer <= n - w)
            if (const TFPattern* p = hash_tablE[with_length(sum_at[nearer], w)].pattern)
                __builtin_prefetch(p);
        if (!pattern_indeX.AddHash(file_blocK + pos, w, with_length(sum_at[pos], w)))
            return -1;
        ++counted;
    }
    return counted;
}

bool better_pattern(TFPattern* p, double& best, int len) {
    if (!p)
        return false;
    double value;
    if (better_methoD == 'D')
        value = p->freq[0];
    else if (better_methoD == 'C')
        value = static_cast<double>(p->saved1) / p->len;
    else
        value = p->saved1;
    // best starts at 0 in best_pattern, so a value of 0 or less never wins. Widths come longest
    // first, so a tie keeps the longer pattern, except under 'A', where the shorter one takes
    // over.
    if (value > best || (better_methoD == 'A' && value == best && p->len < len)) {
        best = value;
        return true;
    }
    return false;
}

TFPattern* best_pattern(int pos, int n, int& stats) {
    int widest = n - pos < MAX_W ? n - pos : MAX_W;
    if (widest > MAX_PATTERN_LEN)
        widest = MAX_PATTERN_LEN;
    // Hash sums of every width at this position, built up byte by byte.
    unsigned sums[MAX_PATTERN_LEN + 1];
    sums[0] = 0;
    for (int w = 1; w <= widest; ++w)
        sums[w] =
            (sums[w - 1] + file_blocK[pos + w - 1] * static_cast<unsigned>(hash_multiplieR[(w - 1) % 7])) % HASH_MOD;

    TFPattern* best = nullptr;
    double best_value = 0;
    int best_len = 0;
    int not_saving = 0;
    int infrequent = 0;
    // Frequencies are judged by the previous pass, because those of the current one are still
    // growing: pass 1 reads freq[0].
    const int before = pattern_indeX.pass > 0 ? pattern_indeX.pass - 1 : 0;
    for (int w = widest; w >= MIN_W; --w) {
        int slot = 0;
        TFPattern* p = find_hash(file_blocK + pos, w, with_length(sums[w], w), slot);
        if (!p)
            continue;
        if (better_pattern(p, best_value, best_len)) {
            best = p;
            best_len = p->len;
        } else if (p->freq[before] < min_freq(p->len)) {
            ++infrequent;
        } else if (p->saved1 <= 0) {
            ++not_saving;
        }
    }
    // Each call that finds a pattern counts as a use, so asking twice about one position counts it
    // twice.
    if (best)
        ++best->freq[pattern_indeX.pass];
    stats = not_saving * 100 + infrequent;
    return best;
}

TFPattern* best_pattern(int pos, int n) {
    int stats = 0;
    return best_pattern(pos, n, stats);
}

void zero_gaps() {
    for (unsigned char& g : pattern_gaP)
        g = 0;
}

int choose_patterns(int w, int n) {
    int found = 0;
    int pos = 0;
    while (pos <= n - w) {
        int marked = -1;
        // Finds the last marked byte in the window, since any start up to it would cover it too.
        // With w = 4, pos = 10 and byte 12 marked, the search resumes at 13 or after the run of
        // marks there.
        for (int k = w - 1; k >= 0; --k) {
            if (pattern_gaP[pos + k]) {
                marked = pos + k;
                break;
            }
        }
        if (marked >= 0) {
            pos = marked + 1;
            while (pos < n && pattern_gaP[pos])
                ++pos;
            continue;
        }
        int slot = 0;
        TFPattern* p = find_hash(file_blocK + pos, w, hash_index(file_blocK + pos, w), slot);
        if (!p) {
            ++pos;
            continue;
        }
        ++p->freq[pattern_indeX.pass];
        ++found;
        p->MarkUsed(pos);
    }
    return found;
}

void check_block(int n) {
    if (choose_methoD == 'A') {
        int pos = 0;
        while (pos < n) {
            TFPattern* p = best_pattern(pos, n);
            pos += p ? p->len : 1;
        }
        return;
    }
    // Marks belong to one block's bytes; left over, they would shut out positions in the next.
    // Going from wide to narrow lets long patterns claim their bytes first.
    zero_gaps();
    for (int w = MAX_W; w >= MIN_W; --w)
        choose_patterns(w, n);
}

bool finish_index(int (*next_block)(void* context), void* context, void (*progress)(void* context)) {
    if (pattern_indeX.Num_ele() == 0)
        return false;
    // Unless better_methoD is 'D', better_pattern ranks by saved1, which starts at -60 and can't
    // win, so savings must be in place before the first check_block.
    if (choose_methoD == 'A')
        pattern_indeX.Calc(1);
    pattern_indeX.pass = 1;
    pattern_indeX.SetIds();
    block_nuM = -1;
    for (;;) {
        const int n = next_block(context);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        ++block_nuM;
        new_block(n);
        check_block(n);
        if (progress)
            progress(context);
    }
    pattern_indeX.Clean('F');
    tslice();
    pattern_indeX.Sort();
    tslice();
    int all_one = 0;
    int actual = 0;
    pattern_indeX.NumSaved(all_one, actual);
    tslice();
    return all_one > 0;
}

void start_index(bool text, int max_w, bool all_positions) {
    pattern_indeX.Clear(text);
    init_hash();
    find_timE = add_timE = clean_timE = 0;
    num_cleanS = 0;
    MAX_W = max_w;
    block_nuM = -1;
    ALL_PATTERNS = all_positions;
}

bool count_block(int n) {
    ++block_nuM;
    new_block(n);
    // Widths must rise by one: advance_sums then adds a single byte per position instead of
    // starting over.
    for (int w = MIN_W; w <= MAX_W; ++w) {
        const uint32_t start = plat::os::tick_count();
        const int counted = add_patterns(w, n);
        add_timE += plat::os::tick_count() - start;
        if (counted < 0) {
            hash_stats("!add_patterns", true, true);
            return false;
        }
        pattern_indeX.Clean('I');
    }
    return true;
}

bool create_index(TString& text) {
    start_index(true, 30, true);
    TTextBlocks blocks{&text, 0};
    for (int n = next_text_block(&blocks); n > 0; n = next_text_block(&blocks)) {
        if (!count_block(n))
            return false;
    }
    // The checking pass reads the text from its beginning again.
    blocks.next = 0;
    return finish_index(next_text_block, &blocks, nullptr);
}
