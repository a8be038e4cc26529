// Keyed checksums over the memory block and over texts.
#include "crypto/format/checksum.h"

#include "crypto/charset/character_sets.h"
#include "crypto/state/engine_state.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/text/tstring.h"

namespace {

// No set has been selected since start (byte mode counts as a selection).
bool no_set(const char* operation) {
    // Byte mode leaves charseTP null and sets only the size, so a null table alone does not prove
    // that nothing was selected.
    if (charseTP || charset_sizE != 0)
        return false;
    TString text(u"setup_charset() was not called,\n   before ");
    text << operation << u"()";
    debug_msg(text.Str_ptr(), 1);
    return true;
}

// Adds up the positions that index_in_set finds: positions 2, 0 and 5 give 7, and empty text gives
// 0. One character outside the set turns the whole result into -1.
int position_sum(TString& text, const char* set, int size) {
    long long sum = 0;
    const char16_t* s = text.Str_ptr();
    for (int i = 0; i < text.Length(); ++i) {
        // A zero character is passed over before the lookup, so it neither adds to the sum nor
        // fails it.
        if (s[i] == 0)
            continue;
        const int k = index_in_set(set, size, s[i]);
        if (k < 0)
            return -1;
        sum = (sum + k) % CHECKSUM_CHAR_MOD;
    }
    return static_cast<int>(sum);
}

// The key is measured against allowed_charS whatever set is selected, so it adds the same amount
// to a byte checksum as to a character checksum.
int key_sum(TString& key) { return position_sum(key, allowed_charS, ALLOWED_SIZE); }

int byte_sum() {
    if (block_leN > MAX_CHECKSUM_CONTENT)
        return -1;
    // With at most 32,763 bytes the sum cannot exceed 32,763 * 255 = 8,354,565, which is below
    // 2^24, so it cannot wrap.
    unsigned sum = 0;
    for (int i = 0; i < block_leN; ++i)
        sum += file_blocK[i];
    return static_cast<int>(sum % BYTE_SUM_MOD);
}

int byte_checksum(TString& key) {
    const int b = byte_sum();
    const int k = key_sum(key);
    // Both parts are tested before they are added: a failed -1 plus 50 would otherwise pass as 49.
    if (b < 0 || k < 0)
        return -1;
    return static_cast<int>((static_cast<long long>(b) + k) % BYTE_SUM_MOD);
}

int char_checksum(TString& text, TString& key) {
    const int t = position_sum(text, charseTP, charset_sizE);
    const int k = key_sum(key);
    if (t < 0 || k < 0)
        return -1;
    return static_cast<int>((static_cast<long long>(t) + k) % CHECKSUM_CHAR_MOD);
}

// Without a table the position is itself the character code.
char16_t set_char(int k) { return charseTP ? static_cast<char16_t>(charseTP[k]) : static_cast<char16_t>(k); }

} // namespace

bool fit_checksum(int n) { return n < MAX_CHECKSUM_CONTENT + 1; }

int get_checksum() {
    if (no_set("get_checksum"))
        return -1;
    return byte_sum();
}

int get_checksum(TString& text, bool allowed) {
    if (allowed)
        return key_sum(text);
    if (no_set("get_checksum"))
        return -1;
    return position_sum(text, charseTP, charset_sizE);
}

int get_byte_checksum(TString& key) {
    if (no_set("get_checksum"))
        return -1;
    return byte_checksum(key);
}

int get_char_checksum(TString& text, TString& key) {
    if (no_set("get_checksum"))
        return -1;
    return char_checksum(text, key);
}

bool add_checksum(TString& key) {
    if (no_set("add_checksum"))
        return false;
    // Taken before the block grows, so the sum covers the content alone; on failure the block
    // stays as it was.
    const int r = byte_checksum(key);
    if (r < 0)
        return false;
    // The sum 0x012345 is stored as 45 23 01. Longer contents were refused above, so the last
    // index written is at most 32,765.
    file_blocK[block_leN] = static_cast<unsigned char>(r & 255);
    file_blocK[block_leN + 1] = static_cast<unsigned char>((r >> 8) & 255);
    file_blocK[block_leN + 2] = static_cast<unsigned char>((r >> 16) & 255);
    block_leN += 3;
    return true;
}

bool checksum_ok(int& stored, int& computed, TString& key) {
    stored = computed = -1;
    // Without a set nothing has been checked, so nothing may pass as checked.
    if (no_set("checksum_ok"))
        return false;
    if (block_leN < 3 || block_leN > FILE_BLOCK_CAPACITY)
        return false;
    const unsigned char* tail = file_blocK + block_leN - 3;
    stored = tail[0] | (tail[1] << 8) | (tail[2] << 16);
    // The stored bytes must come off before the sum is taken, or they would be counted as content.
    // The block stays shortened even when the comparison fails.
    block_leN -= 3;
    computed = byte_checksum(key);
    return computed >= 0 && stored == computed;
}

bool add_checksum(TString& text, TString& key) {
    if (no_set("add_checksum"))
        return false;
    const int r = char_checksum(text, key);
    if (r < 0 || charset_sizE < 1)
        return false;
    const int n = charset_sizE;
    // Three digits in base n, lowest first: with n = 100, 12345 becomes the characters at
    // positions 45, 23 and 1.
    text << set_char(r % n) << set_char((r / n) % n) << set_char((r / n / n) % n);
    return true;
}

bool checksum_ok(int& stored, int& computed, TString& text, TString& key) {
    stored = computed = -1;
    if (no_set("checksum_ok"))
        return false;
    const int len = text.Length();
    const int n = charset_sizE;
    if (len < 3 || n < 1)
        return false;
    const char16_t* s = text.Str_ptr();
    // The last character is the highest digit, so p1 is weighted most: positions 45, 23 and 1 give
    // (1 * 100 + 23) * 100 + 45 = 12345.
    const int p1 = index_in_set(charseTP, n, s[len - 1]);
    const int p2 = index_in_set(charseTP, n, s[len - 2]);
    const int p3 = index_in_set(charseTP, n, s[len - 3]);
    if (p1 < 0 || p2 < 0 || p3 < 0)
        return false;
    stored = (p1 * n + p2) * n + p3;
    TString rest;
    rest.Set_string(s, len - 3);
    // From here on the caller's text has lost its checksum, even on a mismatch; the earlier
    // returns leave it whole.
    text = rest;
    computed = char_checksum(text, key);
    return computed >= 0 && stored == computed;
}
