// Developer comparisons of expanded data with its original. The reports name files,
// positions, ids and lengths; the bytes compared are the user's data and are never shown.
#include <cstring>

#include "crypto/compress/compressed_file.h"
#include "crypto/compress/pattern_build.h"
#include "crypto/state/engine_state.h"
#include "foundation/diag/messages.h"
#include "foundation/files/disk_file.h"
#include "foundation/text/tstring.h"

namespace {

constexpr int LOG_LIMIT = 701;

// Keeps the tail of the log: under LOG_LIMIT characters, starting at a line break.
void trim_log() {
    // With 750 characters the search for a line break starts at 50, so at most 700 remain. If no
    // break follows, the whole log is dropped.
    while (cmp_msG.Length() >= LOG_LIMIT) {
        const char16_t* s = cmp_msG.Str_ptr();
        int cut = cmp_msG.Length() - LOG_LIMIT + 1;
        while (cut < cmp_msG.Length() && s[cut] != u'\n')
            ++cut;
        cmp_msG.Takeout(0, cut);
    }
}

// The bytes of the token just read: its id code or the opening of its run.
void append_token_bytes(TString& out, int id) {
    // Must agree with read_token, which left these bytes in id_buffeR: one byte for a short id or
    // an 'A' run, two for a long id or an 'F' run. The next token overwrites them.
    const int n = id > 0 ? (id <= P1MAX ? 1 : 2) : (infreq_methoD == 'A' ? 1 : 2);
    out << (n == 1 ? u" Id# Byte: " : u" Id# Bytes: ");
    for (int k = 0; k < n; ++k)
        out << (k ? u" " : u"") << static_cast<int>(id_buffeR[k]);
    for (int k = 0; k < n; ++k) {
        static const char16_t digits[] = u"0123456789abcdef";
        // The high half of the byte comes first: 237 is 14 * 16 + 13 and prints as $ed.
        out << u" $" << digits[id_buffeR[k] >> 4] << digits[id_buffeR[k] & 15];
    }
}

void show_if_noted(TString& text, const char* note) {
    // A null or empty note keeps the comparison silent; the caller of file_cmp still gets the
    // result letter.
    if (!note || !*note)
        return;
    text << note;
    test_box(text.Str_ptr());
}

} // namespace

bool file_same(TDiskFile& orig, const unsigned char* data, int id, int n) {
    // Kept before the reads move the position, because both log forms give the place where the
    // piece starts.
    const int at = orig.Get_pos();
    int first = -1;
    int differing = 0;
    // Goes in steps of CMP_PIECE since buffeR1 holds no more. It does not stop at the first
    // difference, so the report can tell one changed byte from a piece that is wrong throughout.
    for (int done = 0; done < n;) {
        const int piece = n - done < CMP_PIECE ? n - done : CMP_PIECE;
        if (static_cast<int>(orig.Get_block(buffeR1, static_cast<unsigned>(piece))) != piece) {
            cmp_msG << u"\n\nRead EOF in " << orig.Name() << u" when comparing";
            test_box(cmp_msG.Str_ptr());
            return false;
        }
        for (int k = 0; k < piece; ++k) {
            if (buffeR1[k] != data[done + k]) {
                if (first < 0)
                    first = done + k;
                ++differing;
            }
        }
        done += piece;
    }
    // A matching piece adds one line and shows nothing. When a later piece differs, its report is
    // added to these lines, so the box also shows the tokens that led up to it.
    if (first < 0) {
        cmp_msG << u"\n" << (id > 0 ? u"Freq Id# " : u"Infreq block");
        if (id > 0)
            cmp_msG << id;
        cmp_msG << u" @pos=" << at << u" len=" << n;
        trim_log();
        return true;
    }
    // The position is that of the first differing byte, not of the piece: a piece at 5000 that
    // differs from its byte 3 on is reported at 5003.
    cmp_msG << u"\n"
            << (id > 0 ? u"Freq Id" : u"Infreq block") << u": Difference from file:\n   " << orig.Name() << u"\n@pos="
            << at + first;
    append_token_bytes(cmp_msG, id);
    if (id > 0)
        cmp_msG << u" => Freq Id# " << id;
    cmp_msG << u" len=" << n << u"\nOrig  Buffer: " << differing << u" of " << n << u" bytes differ, the first at byte "
            << first << u" of the piece";
    test_box(cmp_msG.Str_ptr());
    return false;
}

char file_cmp(const char16_t* a, const char16_t* b, const char* note) {
    const TString a_name(a ? a : u"");
    const TString b_name(b ? b : u"");
    // This name stands for file_blocK, so fa stays closed and must not be read. Only the first
    // name is treated this way.
    const bool a_is_block = a_name.Eq(u"Buffer");
    TDiskFile fa;
    TDiskFile fb;
    TString text;
    if (!a_is_block && !fa.Open(a_name.Str_ptr(), u"rb")) {
        text << a_name << u" does not exist\n";
        show_if_noted(text, note);
        return 'X';
    }
    if (!fb.Open(b_name.Str_ptr(), u"rb")) {
        text << b_name << u" does not exist\n";
        show_if_noted(text, note);
        return 'X';
    }
    // Keeps the length within 0 to FILE_BLOCK_CAPACITY, so that the copy from file_blocK below
    // cannot run past its end.
    int block_len = block_leN < 0 ? 0 : block_leN;
    if (block_len > FILE_BLOCK_CAPACITY)
        block_len = FILE_BLOCK_CAPACITY;
    const int size_a = a_is_block ? block_len : fa.Size();
    const int size_b = fb.Size();
    // Different sizes settle the result before a byte is read. Two empty inputs pass this test,
    // skip the loop and count as the same.
    if (size_a != size_b) {
        text << a_name << u" is " << size_a << u" bytes and\n" << b_name << u" is " << size_b << u" bytes\n";
        show_if_noted(text, note);
        return size_a > size_b ? '1' : '2';
    }
    for (int pos = 0; pos < size_a;) {
        int n_a = 0;
        if (a_is_block) {
            n_a = size_a - pos < CMP_PIECE ? size_a - pos : CMP_PIECE;
            std::memcpy(buffeR1, file_blocK + pos, static_cast<size_t>(n_a));
        } else {
            n_a = static_cast<int>(fa.Get_block(buffeR1, CMP_PIECE));
        }
        const int n_b = static_cast<int>(fb.Get_block(buffeR2, CMP_PIECE));
        // The test for 0 also ends the loop when both reads give nothing: pos would stop moving
        // and the loop would never finish.
        if (n_a != n_b || n_a == 0) {
            text << u"Reads of " << a_name << u" and " << b_name << u" differ in length @ pos " << pos << u"\n";
            show_if_noted(text, note);
            return 'E';
        }
        for (int k = 0; k < n_a; ++k) {
            if (buffeR1[k] != buffeR2[k]) {
                text << u"@ pos " << pos + k << u":\n" << a_name << u" and\n" << b_name << u" differ\n";
                show_if_noted(text, note);
                return 'D';
            }
        }
        pos += n_a;
    }
    text << a_name << u"\nmatches: " << b_name << u"\n";
    show_if_noted(text, note);
    return 'S';
}
