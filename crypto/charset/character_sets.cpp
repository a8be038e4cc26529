// The current character set and membership tests.
#include "crypto/charset/character_sets.h"

#include <array>
#include <cstdint>

#include "foundation/diag/debug_msg.h"
#include "foundation/text/tstring.h"

namespace {

// Index of every ASCII code in one set, -1 when absent; built at compile time.
struct TSetIndex {
    std::array<int16_t, 128> at{}; // -1: not in the set
    constexpr explicit TSetIndex(const char* set) {
        for (auto& a : at)
            a = -1;
        for (int i = 0; set[i]; ++i)
            at[static_cast<unsigned char>(set[i])] = static_cast<int16_t>(i);
    }
};

// Indexes are ready before any code runs, so lookups in these four sets need no setup call.
constexpr TSetIndex URL_INDEX(url_charS);
constexpr TSetIndex ALLOWED_INDEX(allowed_charS);
constexpr TSetIndex MSG_INDEX(msg_charS);
constexpr TSetIndex ALL_INDEX(all_charS);

const TSetIndex* known_index(const char* set) {
    // Addresses are compared, not contents. That works because the sets are inline constexpr
    // arrays with one address in the whole program; a copy of a set gets null here and is searched
    // character by character in index_in_set.
    if (set == url_charS)
        return &URL_INDEX;
    if (set == allowed_charS)
        return &ALLOWED_INDEX;
    if (set == msg_charS)
        return &MSG_INDEX;
    if (set == all_charS)
        return &ALL_INDEX;
    return nullptr;
}

} // namespace

void report_no_charset(const char* operation) {
    TString text(u"setup_charset() was not called,\n   before ");
    text << operation << u"()";
    debug_msg(text.Str_ptr(), 1);
}

void setup_charset(const char* set, int size) {
    // Only the pointer is kept, so the set must outlive its use. The table valid_cH is not
    // touched; valid_ch_current notices the changed pointer later.
    charseTP = set;
    charset_sizE = size;
}

const char* charset_name(const char* set) {
    if (!set)
        return "null";
    if (set == url_charS)
        return "url_charS";
    if (set == allowed_charS)
        return "allowed_charS";
    if (set == msg_charS)
        return "msg_charS";
    if (set == all_charS)
        return "all_charS";
    return "unknown";
}

int index_in_set(const char* set, int size, unsigned c) {
    // Without a set, size 256 means byte mode, where each byte value is its own index.
    if (!set)
        return c < 256 && size == 256 ? static_cast<int>(c) : -1;
    if (c == 0 || c > 127)
        return -1;
    if (const TSetIndex* known = known_index(set)) {
        // A smaller size narrows a known set: url_charS with size 62 ends before "-", whose index
        // is 62, so "-" gives -1.
        const int i = known->at[c];
        return i < size ? i : -1;
    }
    for (int i = 0; i < size && set[i]; ++i)
        if (static_cast<unsigned char>(set[i]) == c)
            return i;
    return -1;
}

int allowed_index(unsigned c) { return c < 128 ? ALLOWED_INDEX.at[c] : -1; }

bool valid_pw_char(char16_t c) { return c != 0 && allowed_index(c) >= 0; }

namespace {

void build_valid_ch() {
    // The table covers codes below 128, so its readers must test the code before they index it.
    for (unsigned c = 0; c < 128; ++c)
        valid_cH[c] = index_in_set(charseTP, charset_sizE, c) >= 0;
    valid_typE = charseTP;
    valid_builT = true;
}

// valid_builT is tested too, because before the first build a matching pointer would say nothing
// about the table's contents.
bool valid_ch_current() { return valid_builT && valid_typE == charseTP; }

} // namespace

void setup_valid_ch() {
    if (!charseTP) {
        report_no_charset("setup_valid_ch");
        return;
    }
    if (!valid_ch_current())
        build_valid_ch();
}

void setup_scrub_index() {
    if (scrub_index_builT)
        return;
    // SCRUB_SIZE is one past the last index and marks a character that is not in the list. Zero
    // could not serve, as it is the index of newline.
    for (auto& e : scrub_indeX)
        e = SCRUB_SIZE;
    for (int i = 0; i < SCRUB_SIZE; ++i)
        scrub_indeX[static_cast<unsigned char>(scrub_charS[i])] = static_cast<unsigned char>(i);
    scrub_index_builT = true;
}

void setup_replace_index() {
    if (replace_index_builT)
        return;
    for (auto& e : replace_indeX)
        e = SCRUB_SIZE;
    // Position i here pairs with position i of scrub_charS, so the two strings must keep the same
    // length and order: "O" is index 5 and stands for "|".
    for (int i = 0; i < SCRUB_SIZE; ++i)
        replace_indeX[static_cast<unsigned char>(replace_bY[i])] = static_cast<unsigned char>(i);
    replace_index_builT = true;
}

namespace {

bool member(unsigned c) {
    // A stale table is not rebuilt here; the set itself is searched instead, so is_valid and
    // are_valid need no earlier setup_valid_ch.
    if (valid_ch_current())
        return c < 128 && valid_cH[c];
    return index_in_set(charseTP, charset_sizE, c) >= 0;
}

} // namespace

bool is_valid(unsigned c) {
    if (!charseTP) {
        report_no_charset("is_valid");
        return false;
    }
    return member(c);
}

bool are_valid(TString& text) {
    if (!charseTP) {
        report_no_charset("are_valid");
        return false;
    }
    const char16_t* s = text.Str_ptr();
    // An empty text passes, since no character fails the test.
    for (int i = 0; i < text.Length(); ++i)
        if (!member(s[i]))
            return false;
    return true;
}

void remove_ua(TString& text) {
    if (!charseTP) {
        report_no_charset("remove_ua");
        return;
    }
    if (!valid_ch_current())
        build_valid_ch();
    // The result is built in the shared new_stR, so text must not be new_stR itself: it would be
    // emptied before it is read.
    new_stR = u"";
    const char16_t* s = text.Str_ptr();
    for (int i = 0; i < text.Length(); ++i)
        if (s[i] < 128 && valid_cH[s[i]])
            new_stR << s[i];
    text = new_stR;
}
