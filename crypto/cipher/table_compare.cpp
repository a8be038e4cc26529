// Developer comparison of two pair tables.
#include "crypto/cipher/pair_table.h"
#include "foundation/diag/messages.h"
#include "foundation/text/tstring.h"

namespace {

// The two symbols of a cell as the characters' codes (the byte values in byte mode).
void append_symbols(TString& text, uint16_t cell) {
    const int x = cell >> 8;
    const int y = cell & 255;
    auto code = [](int k) { return char_ptR && k < BASE_SIZE ? static_cast<unsigned char>(char_ptR[k]) : k; };
    text << code(x) << u" " << code(y);
}

} // namespace

void compare_tm(const TPairTable& a, const TPairTable& b, const char* title) {
    TString text(u"# different: (");
    text << title << u")";
    int differences = 0;
    for (int i = 0; i < BASE_SIZE; ++i)
        for (int j = 0; j < BASE_SIZE; ++j) {
            const int k = pair_index(i, j);
            if (a.cell[k] == b.cell[k])
                continue;
            if (++differences <= 20) {
                text << u"\ntm1[" << i << u"][" << j << u"]=";
                append_symbols(text, a.cell[k]);
                text << u"    tm2[" << i << u"][" << j << u"]=";
                append_symbols(text, b.cell[k]);
            }
        }
    test_box(differences ? text.Str_ptr() : u"The matrices match");
}
