// The item as a command, its preview flag and digit scramble, its cell position and its
// export to a text file; the free geometric helpers.

#include "forms/layout/text_file.h"
#include "forms/layout/wtext1.h"
#include "forms/text/layout_measures.h"
#include "foundation/text/char_utils.h"
#include "platform/vcl/tcontrol.h"

// Multipliers prime to 9, so that every scramble is a permutation of the digits 1 to 9.
const int primeS[PRIME_COUNT] = {5,  7,  11, 13, 17, 19, 23, 29, 31,  37,  41,  43,  47,  53, 59,
                                 61, 67, 71, 73, 79, 83, 89, 97, 101, 103, 107, 109, 113, 127};

// "$PAGE=PT" gives the name PAGE and the arguments PT. An amount such as "$12.50" fails at its
// first digit and stays plain text. Both outputs are optional and are written only once the whole
// form has matched.
bool TWtext1::IsCommand(TString* name, TString* args) const {
    const char16_t* s = text.Str_ptr();
    if (!s || s[0] != u'$')
        return false;
    int p = 1;
    while (s[p] && s[p] != u'=') {
        if (!((s[p] >= u'A' && s[p] <= u'Z') || s[p] == u'_'))
            return false;
        ++p;
    }
    // The text ended before an '=' came, so it is no command.
    if (!s[p])
        return false;
    if (name)
        name->Copy(s + 1, p - 1);
    if (args)
        *args = s + p + 1;
    return true;
}

void TWtext1::Create(bool scramble) {
    if (IsEmpty())
        return;
    shown = previeW;
    if (!scramble || IsCommand())
        return;
    // With a dollar sign only the digits after it are scrambled, and letters do not matter.
    // Without one, a text holding any letter is left alone, so that only bare numbers change.
    const int dollar = text.FindStr(u"$");
    int start = 0;
    if (dollar < 0) {
        for (int i = 0; i < text.Length(); ++i)
            if (isalpha(text.Str_ptr()[i]))
                return;
    } else {
        start = dollar;
    }
    // The index runs from 3 to 25 and stays inside the table. "1234" has length 4 and takes
    // primeS[7] = 29, which turns it into "3579": for the 1, 29 % 9 + 1 = 3. Zeros stay and no
    // other digit becomes zero, so the number keeps its shape. A second call would scramble it
    // again.
    const int m = primeS[text.Length() % PRIME_PERIOD + PRIME_OFFSET];
    for (int i = start; i < text.Length(); ++i) {
        char16_t& c = text.Str_ptr()[i];
        if (c >= u'1' && c <= u'9')
            c = static_cast<char16_t>(u'0' + ((c - u'0') * m) % 9 + 1);
    }
}

// Position, kind and link survive; only the text and the flag go.
void TWtext1::Destroy() {
    shown = false;
    text = u"";
}

void TWtext1::Append(TString& out) const {
    out << u'\n';
    if (IsCommand())
        out << kind;
    else
        out << u"x=" << x1 << u" y=" << y1 << u" Align=" << align << u'\n';
    out << u"   " << text;
}

bool TWtext1::Match(TOp op, const char16_t* s) const {
    if (op == opEqual)
        return text.Eq(s, 1);
    if (op == opContains)
        return text.Contains(s, 1);
    return false;
}

int TWtext1::GetRow() const {
    // An item without height counts as one unit high, which avoids a division by zero.
    const int h = y2 != y1 ? y2 - y1 : 1;
    // Rounds to the nearest row of the item's own height, counted from 1: y1 = 33 with height 16
    // gives (8 + 33) / 16 + 1 = 3.
    return (h / 2 + y1) / h + 1;
}

void TWtext1::GetRowCol(int& row, int& col, int& len, int& anchor) const {
    row = GetRow();
    // One more for the blank that TTextFile puts after the colon when it writes a sub-category.
    len = text.Length() + (is_sub_cat(text) ? 1 : 0);
    // The cell is one unit narrower than CHAR_W but never below 1, as it is a divisor.
    const int c = CHAR_W > 1 ? CHAR_W - 1 : 1;
    if (align == u'R') {
        // With CHAR_W 8 a cell is 7 units: x2 = 350 gives e = 50 and anchor 51, and a text of 5
        // starts in column 47 and ends in 51.
        const int e = x2 / c;
        anchor = e + 1;
        col = e + 2 - len;
    } else if (align == u'L') {
        col = anchor = x1 / c + 1;
    } else {
        anchor = ((x1 + x2) / 2) / c;
        col = anchor - len / 2;
    }
}

bool TWtext1::Save(TTextFile& file) const {
    TString name;
    // Other commands have no place in a text file. Skipping them reports success, because false
    // stands for a failed write.
    if (IsCommand(&name) && !name.Contains(u"PAGE") && !name.Contains(u"SQUARE"))
        return true;
    int row = 0, col = 0, len = 0, anchor = 0;
    GetRowCol(row, col, len, anchor);
    return file.Add(text.Str_ptr(), col, row, len, anchor);
}

bool inside_range(long v, long lo, long hi) { return lo <= v && v <= hi; }

// Both ranges must run upwards. The ends are included, so 0 to 10 and 10 to 20 overlap.
bool is_overlap(long a1, long a2, long b1, long b2) { return a1 <= b2 && b1 <= a2; }

// Adds the distance between the starts to that between the ends: 10 to 20 against 12 to 25 gives 2
// + 5 = 7, and equal ranges give 0.
long range_diff(long a1, long a2, long b1, long b2) {
    return (a1 > b1 ? a1 - b1 : b1 - a1) + (a2 > b2 ? a2 - b2 : b2 - a2);
}

// Left and Top count from the parent, so the answer has meaning only for controls on the same
// parent. Touching edges overlap.
bool is_overlap(TControl* a, TControl* b) {
    if (!a || !b)
        return false;
    return is_overlap(a->Left(), a->Left() + a->Width(), b->Left(), b->Left() + b->Width()) &&
           is_overlap(a->Top(), a->Top() + a->Height(), b->Top(), b->Top() + b->Height());
}

// Never returns null: no canvas or an unlisted mode gives the fallback name. The strings are
// static and must not be freed.
const char16_t* copymode_msg(TCanvas* canvas) {
    struct Name {
        int mode;
        const char16_t* name;
    };
    static const Name names[] = {
        {cmBlackness, u"cmBlackness"},   {cmDstInvert, u"cmDstInvert"},   {cmMergeCopy, u"cmMergeCopy"},
        {cmMergePaint, u"cmMergePaint"}, {cmNotSrcCopy, u"cmNotSrcCopy"}, {cmNotSrcErase, u"cmNotSrcErase"},
        {cmPatCopy, u"cmPatCopy"},       {cmPatInvert, u"cmPatInvert"},   {cmPatPaint, u"cmPatPaint"},
        {cmSrcAnd, u"cmSrcAnd"},         {cmSrcCopy, u"cmSrcCopy"},       {cmSrcErase, u"cmSrcErase"},
        {cmSrcInvert, u"cmSrcInvert"},   {cmSrcPaint, u"cmSrcPaint"},     {cmWhiteness, u"cmWhiteness"},
    };
    if (canvas)
        for (const Name& n : names)
            if (n.mode == canvas->CopyMode())
                return n.name;
    return u"CopyMode???";
}
