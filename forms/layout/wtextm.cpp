/*
 * Breaks a text into lines that fit a width and handles them as one block of layout items.
 * Initialize builds and stacks the lines, Create then gives them the preview flag, and ShowText
 * draws them. The block's own position and size are kept beside the lines for clipping, clicks and
 * page breaks, so both have to move together.
 */
#include "forms/layout/wtextm.h"

#include "forms/metrics/text_measure.h"
#include "foundation/diag/debug_msg.h"

// Working copy shared by all blocks and overwritten by each Initialize. The loop there holds
// pointers into it, so it must not change while lines are being cut.
TString w_texT("w_texT");

// Takes over the item: it lands in the new last place, or is deleted when the list cannot grow.
void add_item(TListR<TWtext1>& list, TWtext1* item) {
    const int n = list.Num_ele() + 1;
    if (!list.Stretch(n, list.Lower())) {
        delete item;
        return;
    }
    list.Init(list.Upper(), item);
}

TWtextM::TWtextM(const char16_t* text, int width_in, char16_t align) { Initialize(text, width_in, align); }

void TWtextM::Initialize(const char16_t* text, int width_in, char16_t align) {
    if (!global_DCP) {
        debug_msg(u"No global device context\nin TWtextM()", 1);
        return;
    }
    // Comes after the context check, so a call without a device context leaves the old lines in
    // place.
    Destroy();
    x = y = height = 0;
    if (!text || !text[0]) {
        // An empty text has no lines but still takes up the full width and one line of height.
        width = width_in;
        height = LINE_HEIGHT;
        return;
    }
    w_texT = text;
    width = 0;
    const int length = w_texT.Length();
    for (int p = 0; p < length;) {
        const char16_t* at = w_texT.Str_ptr() + p;
        int w = 0, h = 0;
        const int n = fit_text(w, h, at, width_in, global_DCP, true, false);
        // Not even one character fits: stop rather than try the same place again.
        if (n < 0 || (n == 0 && at[0] != u' ' && at[0] != u'\n')) {
            debug_msg(u"Word does not fit in TWtextM(), width= %d", width_in, 0, 1);
            return;
        }
        if (n > 0) {
            TString line;
            line.Copy(at, n);
            add_item(lines, new TWtext1(line.Str_ptr(), 0, height, align, 0, 0));
        }
        height += h;
        if (w > width)
            width = w;
        p += n;
        // Skips just one blank or line break per turn. A second line break stays for the next
        // turn, where a fit of 0 characters adds height without an item, and this step still moves
        // p on.
        if (p < length && (w_texT.Str_ptr()[p] == u' ' || w_texT.Str_ptr()[p] == u'\n'))
            ++p;
    }
}

void TWtextM::Offset(int dx, int dy) {
    x += dx;
    y += dy;
    for (int i = 1; i <= lines.Num_ele(); ++i)
        lines[i].Offset(dx, dy);
}

bool TWtextM::Create() {
    for (int i = 1; i <= lines.Num_ele(); ++i)
        if (!lines[i].IsEmpty())
            lines[i].shown = previeW;
    return true;
}

void TWtextM::Destroy() { lines.Stretch(0); }

void TWtextM::ShowText(long top, long bottom, TCanvas* canvas, char16_t mode) {
    // The block is tested as a whole first; each line then does its own clipping.
    if (!(top < y + height && y < bottom))
        return;
    for (int i = lines.Num_ele(); i >= 1; --i)
        lines[i].ShowText(top, bottom, canvas, mode, OBJ_GAP, false);
}

bool TWtextM::TextClicked(const TPoint& p) const {
    return x <= p.x && p.x <= x + width && y <= p.y && p.y <= y + height;
}

TString TWtextM::FirstChar() {
    if (lines.Num_ele() < 1) {
        debug_msg(u"No text in TWtextM::FirstChar()", 1);
        return TString(u"?");
    }
    const TString& first = lines[1].text;
    char16_t c = first.IsEmpty() ? u'?' : first.Str_ptr()[0];
    // Only the plain letters a to z are raised; accented ones come back unchanged.
    if (c >= u'a' && c <= u'z')
        c = static_cast<char16_t>(c - u'a' + u'A');
    return TString(c);
}

bool TWtextM::PageBottom(long& bottom, long top, long page_height) {
    for (int i = 1; i <= lines.Num_ele(); ++i)
        if (lines[i].y2 >= top + page_height) {
            bottom = lines[i].y1;
            return true;
        }
    bottom = y + height;
    return false;
}
