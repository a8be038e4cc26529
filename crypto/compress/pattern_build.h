#pragma once

// Building the pattern index from the input, block by block: a counting pass over every
// substring of MIN_W..MAX_W bytes, a checking pass that parses greedily with the counted
// patterns, then the cleaning and ordering of the index. The byte variant for files runs
// the same steps over blocks read from a file.
//
// The block being worked on lies in the engine's memory block (file_blocK); a build
// overwrites whatever the container code had there.

#include "crypto/compress/pattern.h"

class TString;

extern char compression_typE;
extern char choose_methoD;
extern char better_methoD;
extern char infreq_methoD;
extern int block_nuM;
extern bool ALL_PATTERNS;

// Builds pattern_indeX from a text (the low byte of each character).
bool create_index(TString& text);

// How many w-byte candidates the block's first n bytes offer; -1 on failure.
int add_patterns(int w, int n);
// The pattern to code at pos of a block of n bytes, or null; stats = 100 * (found but not
// saving) + (found but infrequent).
TFPattern* best_pattern(int pos, int n, int& stats);
TFPattern* best_pattern(int pos, int n);
bool better_pattern(TFPattern* p, double& best, int len);
int choose_patterns(int w, int n);
void zero_gaps();

// --- shared with the byte variant

// An empty index and hash table for a text or a byte build, the run times zeroed.
void start_index(bool text, int max_w, bool all_positions);
// The counting pass over one block of n bytes in file_blocK: every width, each followed by
// the cleaning that keeps room for the next block. False when a count failed.
bool count_block(int n);

// A new block of n bytes is in file_blocK: the running hash sums start again.
void new_block(int n);
// The index build's steps after the counting pass, over blocks handed out by next_block
// (which fills file_blocK and gives its length, 0 at the end, -1 on a read error).
// `progress` runs after each block of the checking pass when given.
bool finish_index(int (*next_block)(void* context), void* context, void (*progress)(void* context));
// The checking pass over one block.
void check_block(int n);

// The greedy parse of one block of n bytes in file_blocK that the text and file coders
// share: literal runs and pattern ids in their order. Runs and patterns stop at the block's
// end, so a reader needs no state across blocks. write_run(from, to) and write_id(pattern)
// return false to stop the parse, which then returns false.
template <class Run, class Id> bool parse_block(int n, Run&& write_run, Id&& write_id) {
    int pos = 0;
    int lit = 0;
    while (pos < n) {
        TFPattern* p = best_pattern(pos, n);
        if (p && pos > lit) {
            if (!write_run(lit, pos))
                return false;
        } else if (!p && pos >= n - MIN_W) {
            break; // too near the end for a pattern to start: the rest is one run
        }
        if (p) {
            if (!write_id(*p))
                return false;
            pos += p->len;
            lit = pos;
        } else {
            ++pos;
        }
    }
    return lit >= n || write_run(lit, n);
}
