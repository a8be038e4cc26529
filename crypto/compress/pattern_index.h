#pragma once

// The pattern index: one compression's patterns, position = id, and the counting, pruning
// and ordering that choose which patterns are coded and which get the short ids. There is
// a single index for both compressors (text and bytes) and both readers, rebuilt or read
// anew by each call.

#include <cstdint>

#include "crypto/compress/pattern.h"
#include "foundation/lists/tlistr.h"

class TString;
class TDiskFile;

inline constexpr int MAX_PATTERNS = 75000;
inline constexpr int CLEAN_TO = MAX_PATTERNS - PATTERN_BLOCK; // 42,232: room for one more block
inline constexpr int CLEAN_STEP = 1000;

// Developer timings (milliseconds) and the number of cleanings.
extern uint32_t find_timE;
extern uint32_t add_timE;
extern uint32_t clean_timE;
extern int num_cleanS;

class TFPIndex : public TListR<TFPattern> {
public:
    TFPIndex() : TListR<TFPattern>("Pattern") {}

    // Empties the index for text (P1MAX 77, P2MAX 957) or bytes (236, 1260).
    void Clear(bool for_text);
    int Find(TFPattern* p);
    int Find(TFPattern& p);
    TFPattern* FindHash(TFPattern& p, int& slot);
    // Counts one occurrence of p in the current pass, adding it when new.
    bool AddHash(TFPattern& p);
    // The same for bytes whose hash is known.
    bool AddHash(const unsigned char* bytes, int n, int h);
    int Add(TFPattern& p);
    bool Clean(char mode);
    // Orders by the counts of the first pass; false when it could not sort.
    bool SortFreq();
    void Sort();
    void Calc(int one_size);
    void NumSaved(int& all_one, int& actual);
    void SetIds();

    // The index section of a compressed text (its header included) and of a file.
    bool SaveIndex(TString& out, bool used_only);
    bool ReadIndex(TString& s, int& pos);
    bool SaveIndex(TDiskFile& f, bool used_only);
    bool ReadIndex(TDiskFile& f);

    int pass = 0;
    int id_size = 1;
    bool text = false;

private:
    // Deletes, from last toward first, up to `limit` patterns that the mode drops, then
    // closes the gaps in one move. Returns how many went. stop_at_kept: the ones the mode
    // drops are known to be the last ones, so the sweep ends at the first it keeps.
    int sweep(int first, char mode, int limit, bool stop_at_kept);
    // Appends a new pattern of these bytes, counted once in the current pass.
    TFPattern* append(const unsigned char* bytes, int n);
};

extern TFPIndex pattern_indeX;

// The id ranges of a text index for a given P1MAX.
int text_p2max(int p1max);
