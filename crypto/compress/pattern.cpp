// Pattern records, their savings and their orderings.
#include "crypto/compress/pattern.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "crypto/state/engine_state.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/text/format_text.h"
#include "foundation/text/hex.h"
#include "foundation/text/tstring.h"
#include "platform/os/state_resets.h"

int MIN_W = 2;
int MAX_W = 10;
char sort_bY = 'S';
int freq_offseT = 0;
char where_exiT = '?';
[[maybe_unused]] const bool state_reset = plat::os::keep_initial(MIN_W, MAX_W, sort_bY, freq_offseT, where_exiT);
unsigned char pattern_gaP[PATTERN_BLOCK];

namespace {

// The pool: cells of one pattern each, taken from chunks that live for the run. A cell is one
// cache line, so that a pattern never straddles two. The free cells are kept on a stack of
// their own rather than chained through themselves: a freed cell has long left the caches
// by the time it is handed out again, and a chain would have to read it to find the next.
struct alignas(64) TCell {
    unsigned char bytes[sizeof(TFPattern)];
};
constexpr int CELLS_PER_CHUNK = 4096;
// Neither is ever given back: the index is a module-level object whose patterns are deleted
// at exit, after any ordinary static pool would already be gone.
std::vector<std::unique_ptr<TCell[]>>& chunks() {
    static auto* all = new std::vector<std::unique_ptr<TCell[]>>;
    return *all;
}
// Room for every cell there is, so that giving one back never allocates.
std::vector<TCell*>& free_cells() {
    static auto* all = new std::vector<TCell*>;
    return *all;
}

} // namespace

void* TFPattern::operator new(std::size_t size) {
    if (size != sizeof(TFPattern))
        return ::operator new(size);
    std::vector<TCell*>& free = free_cells();
    if (free.empty()) {
        auto chunk = std::make_unique<TCell[]>(CELLS_PER_CHUNK);
        free.reserve((chunks().size() + 1) * CELLS_PER_CHUNK);
        for (int k = CELLS_PER_CHUNK - 1; k >= 0; --k)
            free.push_back(&chunk[k]);
        chunks().push_back(std::move(chunk));
    }
    TCell* const cell = free.back();
    free.pop_back();
    return cell;
}

void TFPattern::operator delete(void* p, std::size_t size) noexcept {
    if (!p)
        return;
    if (size != sizeof(TFPattern)) {
        ::operator delete(p);
        return;
    }
    free_cells().push_back(static_cast<TCell*>(p));
}

int bytes_saved(int len, int freq, int id_len) { return (len - id_len) * freq - (len + 1); }

int get_p2max(int size, int size2) { return P1MAX + (size2 + 1) * (size - P1MAX); }

int get_p1max(int size, int size2, int needed) {
    int q = ((size2 + 1) * size - needed) / size2;
    if (q > size)
        q = size;
    if (q < size / 3)
        q = size / 3;
    return q;
}

TFPattern::TFPattern(int w) {
    if (w < 0 || w > MAX_PATTERN_LEN) {
        debug_msg(u"pEntry==null in constructor w=%d", w, 0, 1);
        w = 0;
    }
    len = w;
}

TFPattern& TFPattern::operator=(const TFPattern& other) {
    if (this == &other)
        return *this;
    len = other.len;
    std::memcpy(pEntry, other.pEntry, static_cast<size_t>(len));
    freq[0] = other.freq[0];
    freq[1] = other.freq[1];
    saved1 = other.saved1;
    saved2 = other.saved2;
    id = other.id;
    return *this;
}

void TFPattern::Set(const unsigned char* src, int n) {
    if (n > cap) {
        debug_msg(u"Pattern longer than its buffer: len=%d", n, 0, 1);
        return;
    }
    if (n > 0)
        len = n;
    std::memcpy(pEntry, src, static_cast<size_t>(len));
}

void TFPattern::Set(TString& s, int start) {
    const char16_t* text = s.Str_ptr();
    const int n = s.Length();
    for (int k = 0; k < len; ++k)
        pEntry[k] = start + k < n ? static_cast<unsigned char>(text[start + k]) : 0;
}

void TFPattern::Calc(int one_size, TWhichPass p) {
    saved1 = bytes_saved(len, freq[p], 1);
    saved2 = one_size == 1 ? saved1 : bytes_saved(len, freq[p], 2);
}

bool TFPattern::operator==(const TFPattern& other) const { return Same(other.pEntry, other.len); }

void TFPattern::MarkUsed(int& pos) const {
    if (len < 1)
        return;
    for (int k = 0; k < len && pos + k < PATTERN_BLOCK; ++k)
        pattern_gaP[pos + k] = 1;
    pos += len;
}

void TFPattern::Append(TString& out) const {
    out << u"ID#" << id << u" L=" << len << u" ";
    for (int k = 0; k < len; ++k) {
        out << (k == 0 ? u'[' : u' ');
        append_hex(out, pEntry[k]);
    }
    out << u"]\nFreq: P1=" << freq[0] << u" P2=" << freq[1] << u" P3=" << freq[2] << u" #saved=" << saved1 << u" & "
        << saved2;
}

void TFPattern::AppendChars(TString& out) const {
    for (int k = 0; k < len; ++k)
        out << static_cast<char16_t>(pEntry[k]);
}
