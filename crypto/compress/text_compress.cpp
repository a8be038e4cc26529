// Compressing a text into msg_charS characters and back.
#include "crypto/compress/text_compress.h"

#include "crypto/charset/character_sets.h"
#include "crypto/compress/pattern_build.h"
#include "crypto/compress/pattern_index.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/text/text_limits.h"
#include "foundation/text/tstring.h"

namespace {

// Turns a text into a header, a pattern index and a body of ids and literal runs, and expands it
// again. compress_text with a type builds the index, writes it with save_index, lets code_body
// append the body to the same string, and replaces the text only when the result is shorter.
// decompress_text goes the same way: ReadIndex rebuilds the patterns, then get_id yields one token
// after another. Both directions work on pattern_indeX, P1MAX, P2MAX and the method globals, so
// one call must finish before the next begins.
constexpr char16_t RUN_MARK = u'^';
// Four type and method characters and the one for P1MAX.
constexpr int HEADER_LEN = 5;

int msg_index(char16_t c) { return index_in_set(msg_charS, MSG_CHAR_SIZE, c); }
char16_t msg_char(int i) { return static_cast<char16_t>(msg_charS[i]); }

// The coder stops as soon as its output would pass `limit` characters: a compressed form
// that is not shorter than the text is never used, and a TString would cut anything
// longer than its cap.
enum class TCoded { OK, FAILED, TOO_LONG };

bool room(const TString& out, int more, int limit) { return out.Length() + more <= limit; }

TCoded save_index(TString& out, bool used_only, int limit) {
    if (!save_cf_header(out))
        return TCoded::FAILED;
    // Order is the numbering: the reader gives each pattern its id by its place here.
    for (int i = 1; i <= pattern_indeX.Num_ele(); ++i) {
        TFPattern& p = pattern_indeX[i];
        if (used_only && p.freq[THIRD_PASS] == 0) {
            if (!room(out, 1, limit))
                return TCoded::TOO_LONG;
            out << msg_char(0);
            continue;
        }
        // The length is written as one character, so it must be an index into msg_charS.
        if (p.len < 0 || p.len >= MSG_CHAR_SIZE)
            return TCoded::FAILED;
        if (!room(out, 1 + p.len, limit))
            return TCoded::TOO_LONG;
        out << msg_char(p.len);
        p.AppendChars(out);
    }
    if (!room(out, 1, limit))
        return TCoded::TOO_LONG;
    out << RUN_MARK;
    return TCoded::OK;
}

TCoded code_body(TString& text, TString& out, int limit) {
    if (!save_cf_header(out))
        return TCoded::FAILED;
    ++pattern_indeX.pass;
    // Raised before each new_block, so the first block is number 0.
    block_nuM = -1;
    const char16_t* s = text.Str_ptr();
    const int length = text.Length();
    for (int start = 0; start < length; start += PATTERN_BLOCK) {
        const int n = length - start < PATTERN_BLOCK ? length - start : PATTERN_BLOCK;
        // Keeps only the low byte; the typed compress_text has refused wider characters by then.
        for (int k = 0; k < n; ++k)
            file_blocK[k] = static_cast<unsigned char>(s[start + k]);
        ++block_nuM;
        new_block(n);
        // With another method the patterns are only chosen here and this function adds no body to
        // out.
        if (choose_methoD != 'A') {
            zero_gaps();
            for (int w = MAX_W; w >= MIN_W; --w)
                choose_patterns(w, n);
            continue;
        }
        TCoded why = TCoded::OK;
        auto write_run = [&](int from, int to) {
            if (infreq_methoD != 'A')
                return true;
            // Two more for the marks: a run of three characters takes five.
            if (!room(out, to - from + 2, limit)) {
                why = TCoded::TOO_LONG;
                return false;
            }
            save_as_is(out, file_blocK + from, to - from);
            return true;
        };
        auto write_id = [&](const TFPattern& p) {
            if (!room(out, 2, limit)) {
                why = TCoded::TOO_LONG;
                return false;
            }
            if (!compress_id(out, p.id)) {
                why = TCoded::FAILED;
                return false;
            }
            return true;
        };
        if (!parse_block(n, write_run, write_id))
            return why;
    }
    return TCoded::OK;
}

void report_bad_token(int pos, char result, int id, int run, int prev_id, int prev_run) {
    // The compressed text carries the user's words in its runs and patterns: the report
    // names positions and ids only.
    TString text(u"Invalid ID# at pos=");
    text << pos << u" result=" << static_cast<char16_t>(result) << u"\nsize=" << pattern_indeX.Num_ele() << u" id="
         << id << u" infreq_len=" << run << u"\n   Prev id=" << prev_id << u" infreq_len=" << prev_run;
    debug_msg(text.Str_ptr(), 1);
}

// A text that the compressed form cannot carry: wider than a byte, or holding the run mark
// or a NUL, which would end a run or the text early.
bool codable(TString& text) {
    const char16_t* s = text.Str_ptr();
    for (int k = 0; k < text.Length(); ++k) {
        if (s[k] == 0 || s[k] > 255 || s[k] == RUN_MARK)
            return false;
    }
    return true;
}

} // namespace

bool save_cf_header(TString& out) {
    // Text in out means that the header is there already, so index and body writers can both call
    // this.
    if (out.Length() > 0)
        return true;
    if (P1MAX < 1 || P1MAX >= MSG_CHAR_SIZE)
        return false;
    // Through unsigned char, so that a negative char is not sign-extended into a wide character.
    out << static_cast<char16_t>(static_cast<unsigned char>(compression_typE))
        << static_cast<char16_t>(static_cast<unsigned char>(choose_methoD))
        << static_cast<char16_t>(static_cast<unsigned char>(better_methoD))
        << static_cast<char16_t>(static_cast<unsigned char>(infreq_methoD)) << msg_char(P1MAX);
    return true;
}

bool read_cf_header(TString& s, int& pos) {
    if (pos > 0)
        return true;
    const char16_t* t = s.Str_ptr();
    const int n = s.Length();
    if (n >= HEADER_LEN) {
        compression_typE = static_cast<char>(t[0] & 0xFF);
        choose_methoD = static_cast<char>(t[1] & 0xFF);
        better_methoD = static_cast<char>(t[2] & 0xFF);
        infreq_methoD = static_cast<char>(t[3] & 0xFF);
        const int i = msg_index(t[4]);
        // P2MAX is not stored but follows from P1MAX, which fixes the id ranges for index and
        // body.
        if (i >= 1 && infreq_methoD == 'A') {
            P1MAX = i;
            P2MAX = text_p2max(i);
            pos = HEADER_LEN;
            return true;
        }
    }
    TString first;
    first.Set_string(t ? t : u"", n < HEADER_LEN ? n : HEADER_LEN);
    debug_msg(u"Invalid header in string: %s", first.Str_ptr(), 1);
    return false;
}

bool TFPIndex::SaveIndex(TString& out, bool used_only) {
    return save_index(out, used_only, MAX_STRING_LEN) == TCoded::OK;
}

bool TFPIndex::ReadIndex(TString& s, int& pos) {
    // Must precede the header: Clear sets default limits, which the header then replaces.
    Clear(true);
    if (!read_cf_header(s, pos))
        return false;
    const char16_t* t = s.Str_ptr();
    const int n = s.Length();
    for (;;) {
        if (pos >= n)
            return false;
        if (t[pos] == RUN_MARK) {
            ++pos;
            return true;
        }
        const int len = msg_index(t[pos]);
        // Checked before anything is allocated: the length, a free id and that all len characters
        // are present.
        if (len < MIN_W || len > MAX_PATTERN_LEN || Num_ele() >= P2MAX || pos + 1 + len > n)
            return false;
        ++pos;
        auto* p = new TFPattern(len);
        for (int k = 0; k < len; ++k)
            p->pEntry[k] = static_cast<unsigned char>(t[pos + k]);
        pos += len;
        // The place in the list is the id; nothing is entered in the hash table here, since
        // expanding looks patterns up by id alone.
        Stretch(Num_ele() + 1);
        Init(Num_ele(), p);
    }
}

bool compress_id(TString& out, int id) {
    if (id < 0 || id > P2MAX)
        return false;
    if (id <= P1MAX) {
        out << msg_char(id);
        return true;
    }
    // With 88 characters and P1MAX 77, id 200 gives k 122, so the characters are 78 + 1 = 79 and
    // 122 % 88 = 34.
    const int k = id - P1MAX - 1;
    const int first = P1MAX + 1 + k / MSG_CHAR_SIZE;
    if (first >= MSG_CHAR_SIZE)
        return false;
    out << msg_char(first) << msg_char(k % MSG_CHAR_SIZE);
    return true;
}

// Returns 'Y' for a token, 'X' at the end, 'M' when the second character is missing and 'E' for a
// character or id out of range. With run 1, pos stands just behind the opening mark.
char get_id(TString& s, int& pos, int& id, int& run) {
    const int n = s.Length();
    const char16_t* t = s.Str_ptr();
    if (pos >= n)
        return 'X';
    // Tested before the lookup in msg_charS, so the mark is never taken for an id.
    if (infreq_methoD == 'A' && t[pos] == RUN_MARK) {
        ++pos;
        id = 0;
        run = 1;
        return 'Y';
    }
    const int i = msg_index(t[pos]);
    if (i < 0) {
        id = -1;
        return 'E';
    }
    id = i;
    run = 0;
    ++pos;
    if (i <= P1MAX)
        return 'Y';
    if (pos >= n)
        return 'M';
    const int j = msg_index(t[pos]);
    if (j < 0)
        return 'E';
    ++pos;
    // Undoes compress_id: with P1MAX 77, 79 and 34 give 1 * 88 + 34 + 78 = 200.
    id = (i - 1 - P1MAX) * MSG_CHAR_SIZE + j + P1MAX + 1;
    return id > P2MAX ? 'E' : 'Y';
}

// No escape is made for a mark among the bytes, and the reader refuses an empty run, so the caller
// must pass neither.
void save_as_is(TString& out, const unsigned char* in, int n) {
    out << RUN_MARK;
    for (int k = 0; k < n; ++k)
        out << static_cast<char16_t>(in[k]);
    out << RUN_MARK;
}

// Codes against the index as it stands, so that must be built first; only MAX_STRING_LEN limits
// the output.
bool compress_text(TString& text, TString& out) { return code_body(text, out, MAX_STRING_LEN) == TCoded::OK; }

bool decompress_text(TString& text, int& pos) {
    ++pattern_indeX.pass;
    TString out;
    const char16_t* t = text.Str_ptr();
    const int n = text.Length();
    int prev_id = 0;
    int prev_run = 0;
    for (;;) {
        int id = 0;
        int run = 0;
        const char result = get_id(text, pos, id, run);
        if (result == 'X')
            break;
        // Stays -1 for anything that yields no text: a bad token, id 0, an id past the index or an
        // empty run. All these end in the one report below.
        int piece = -1;
        if (result == 'Y' && run) {
            int end = pos;
            while (end < n && t[end] != RUN_MARK)
                ++end;
            if (end >= n) {
                debug_msg(u"The last literal run of a compressed string has no end at pos=%d", pos, 0, 1);
                return false;
            }
            piece = end - pos;
            if (piece >= 1 && out.Length() + piece <= MAX_STRING_LEN) {
                out.Append(t + pos, piece);
                pos = end + 1;
            } else if (piece >= 1) {
                debug_msg(u"A compressed string expands past %d characters", MAX_STRING_LEN, 0, 1);
                return false;
            } else {
                piece = -1;
            }
        } else if (result == 'Y' && id >= 1 && id <= pattern_indeX.Num_ele()) {
            TFPattern& p = pattern_indeX[id];
            if (out.Length() + p.len > MAX_STRING_LEN) {
                debug_msg(u"A compressed string expands past %d characters", MAX_STRING_LEN, 0, 1);
                return false;
            }
            p.AppendChars(out);
            piece = p.len;
        }
        if (piece < 0) {
            report_bad_token(pos, result, id, run, prev_id, prev_run);
            return false;
        }
        prev_id = id;
        prev_run = run;
    }
    // Only now is text replaced, so a failure leaves it as it was.
    text = out;
    return true;
}

bool decompress_text(TString& text) {
    if (text.Length() == 0)
        return false;
    int pos = 0;
    if (!pattern_indeX.ReadIndex(text, pos)) {
        debug_msg(u"Cannot read index in compressed string.", 1);
        return false;
    }
    return decompress_text(text, pos);
}

// 'Y' means replaced by a shorter form, '>' kept because it can't be coded or gains nothing, 'E'
// that writing failed. saved is not set on 'E' or on the refusals before the index is written.
char compress_text(TString& text, char type, int* saved) {
    compression_typE = type;
    if (type == '1') {
        choose_methoD = 'A';
        better_methoD = 'B';
        infreq_methoD = 'A';
    }
    // Only the greedy parse with runs between marks writes a body the reader can expand.
    if (choose_methoD != 'A' || infreq_methoD != 'A' || !codable(text))
        return '>';
    if (!create_index(text))
        return '>';
    TString out;
    // A form of text length or more saves nothing: stop writing as soon as it gets there.
    const int limit = text.Length() - 1;
    // The index must come first in out, as the reader needs every pattern before the first id.
    TCoded coded = save_index(out, false, limit);
    if (coded == TCoded::OK)
        coded = code_body(text, out, limit);
    if (coded == TCoded::FAILED)
        return 'E';
    if (coded == TCoded::TOO_LONG) {
        if (saved)
            *saved = 0;
        return '>';
    }
    const int saving = text.Length() - out.Length();
    if (saving >= 1) {
        text = out;
        if (saved)
            *saved = saving;
        return 'Y';
    }
    if (saved)
        *saved = 0;
    return '>';
}
