/*
 * Builds layout items and keeps their rectangles in step with their text. The constructors go
 * through the Initialize overloads: the outer one settles the top edge and the alignment, the
 * inner one measures the text on a canvas and places the sides around an anchor x. Changing the
 * text later recovers that anchor from the rectangle and measures again. Measuring without a
 * canvas argument depends on global_DCP, and the top edge on y_shift_alL at that moment.
 */
#include "forms/layout/wtext1.h"

#include "forms/metrics/text_measure.h"
#include "foundation/diag/debug_msg.h"
#include "platform/os/state_resets.h"

int y_shift_alL = 0;
bool previeW = true;
[[maybe_unused]] const bool state_reset = plat::os::keep_initial(y_shift_alL, previeW);

namespace {

bool holds_image(const TString& text) { return text.Contains(u"$IMAGE"); }

// A text that begins with a line break counts as empty, whatever follows it.
bool empty_text(const char16_t* text) { return !text || !text[0] || text[0] == u'\n'; }

} // namespace

// Assignment does copy the link, so a copy-constructed item does not answer InObject until its
// link is set.
TWtext1::TWtext1(const TWtext1& other)
    : kind(other.kind), highlighted(other.highlighted), shown(other.shown), text(other.text), x1(other.x1),
      y1(other.y1), x2(other.x2), y2(other.y2), align(other.align), max_width(other.max_width), angle(other.angle) {}

TWtext1::TWtext1(const char16_t* text_in, int x, int y, char16_t align_in, int height, int max_width_in) {
    Initialize(text_in, x, y, align_in, height, max_width_in);
}

TWtext1::TWtext1(const char16_t* text_in, int x, int y, TCanvas* canvas, char16_t align_in, int height,
                 int max_width_in, char16_t kind_in) {
    Initialize(text_in, x, y, canvas, align_in, height, max_width_in, kind_in);
}

void TWtext1::Initialize(const char16_t* text_in, int x, int y, char16_t align_in, int height, int max_width_in) {
    // Without the device context nothing is set: a new item keeps its default values, an existing
    // one its old ones.
    if (!global_DCP) {
        debug_msg(u"No global device context\n   in TWtext1()", 1);
        return;
    }
    Initialize(text_in, x, y, global_DCP, align_in, height, max_width_in, u' ');
}

void TWtext1::Initialize(const char16_t* text_in, int x, int y, TCanvas* canvas, char16_t align_in, int height,
                         int max_width_in, char16_t kind_in) {
    angle = 0;
    // Top edge and alignment have to be set before the inner Initialize, which reads both.
    y1 = y + y_shift_alL;
    align = align_in;
    highlighted = false;
    // An empty item becomes a point at x, whatever its alignment; kind and max_width are left as
    // they were.
    if (empty_text(text_in)) {
        text = u"";
        x1 = x2 = x;
        y2 = y1;
        return;
    }
    kind = kind_in;
    Initialize(text_in, x, canvas, height, max_width_in);
}

void TWtext1::Initialize(const char16_t* text_in, int x, TCanvas* canvas, int height, int max_width_in) {
    const TString copy(text_in); // the text may be this item's own
    text = copy;
    const TSize size = text_size(text.Str_ptr(), canvas, 0);
    const bool image = holds_image(text);
    // An image command gets twice the height of its text and ignores the height asked for: a text
    // 16 high gives y2 = y1 + 32.
    y2 = y1 + (image ? 2 * size.cy : height != 0 ? height : size.cy);
    // A negative x puts the item at the left edge for every alignment. Images skip this and always
    // take x as their left side.
    if (x < 0 && !image) {
        x1 = 0;
    } else if (align == u'L' || image) {
        x1 = x;
    } else if (align == u'C') {
        // With x = 300 and a text 101 wide, x1 is 250 and x2 is 351.
        x1 = x - size.cx / 2;
    } else if (align == u'R') {
        x1 = x - size.cx;
    } else {
        TString msg(u"Unknown text alignment in TWtext1::Initialize(");
        msg << align << u")";
        debug_msg(msg.Str_ptr(), 1);
        align = u'L';
        x1 = x;
    }
    x2 = x1 + size.cx;
    max_width = max_width_in;
    highlighted = false;
}

// The reverse of the placing in Initialize: 250 and 351 give back (250 + 351) / 2 = 300, so
// measuring again and again does not make a centred item drift.
int TWtext1::anchor_x() const {
    if (align == u'C' || align == u'c')
        return (x1 + x2) / 2;
    if (align == u'R' || align == u'r')
        return x2;
    return x1;
}

// Passing zeros drops an earlier fixed height and width limit, and the highlight is cleared too.
// Top edge, kind, shown flag and angle stay.
void TWtext1::ReInitialize(const char16_t* text_in, TCanvas* canvas) { Initialize(text_in, anchor_x(), canvas, 0, 0); }

void TWtext1::ReInitializePos(const char16_t* text_in, TCanvas* canvas) {
    // Saved first because ReInitialize replaces the text; afterwards the rectangle belongs to
    // text_in and no longer to the item's own text.
    const TString own(text);
    ReInitialize(text_in, canvas);
    text = own;
}

void TWtext1::SetSize(int w, int h) {
    x2 = x1 + w;
    y2 = y1 + h;
}

void TWtext1::Truncate(int max_x, TCanvas* canvas) {
    // Takes one character at a time from the end and measures again, stopping at ten characters
    // even if the text is still too wide.
    while (text.Length() >= 11 && x2 >= max_x) {
        TString shorter(text);
        shorter.Remove(1);
        ReInitialize(shorter.Str_ptr(), canvas);
    }
}

void TWtext1::AddIndex(int n) {
    // Numbers up to 9 get a leading blank, so " 5:" and "12:" both have their colon at index 2 and
    // a second call adds nothing. The rectangle is not measured again.
    if (text.Length() > 2 && text.Str_ptr()[2] == u':')
        return;
    TString prefix;
    if (n <= 9)
        prefix << u' ';
    prefix << n << u':';
    text.Insert(prefix.Str_ptr(), 0);
}

int TWtext1::Value() const {
    if (angle > 0)
        return 0;
    // Lets x count a little within a line. With LINE_HEIGHT 16, CHAR_W 8 and x1 = 400 this adds 16
    // * 400 / 100 / 8 = 8 to y1.
    return y1 + (LINE_HEIGHT * x1 / 100) / (CHAR_W != 0 ? CHAR_W : 1);
}

bool TWtext1::operator<(const TWtext1& b) const {
    // Turned texts sort before all upright ones; within each group the order is top to bottom,
    // then left to right.
    if (angle > 0 && b.angle == 0)
        return true;
    if (angle == 0 && b.angle > 0)
        return false;
    if (y1 != b.y1)
        return y1 < b.y1;
    return x1 < b.x1;
}

bool TWtext1::operator==(const TWtext1& b) const {
    debug_msg(u"== undefined for TWtext1", 1);
    // Only the item itself is equal; a copy with the same fields is not.
    return this == &b;
}

void TWtext1::Offset(int dx, int dy) {
    if (IsEmpty())
        return;
    x1 += dx;
    x2 += dx;
    y1 += dy;
    y2 += dy;
}

int TWtext1::Width(TCanvas* canvas) {
    // The stored rectangle answers for the measuring context; any other canvas has its own font
    // and is measured anew.
    if (!canvas || canvas == global_DCP)
        return x2 - x1;
    return text_size(text.Str_ptr(), canvas, 0).cx;
}

bool TWtext1::Overlap(const TWtext1& other, int gap) const {
    // Both rectangles grow by g on each side: a gap of 10 gives 4, so items up to 8 units apart
    // still overlap. Texts are compared only when their y1 is the same; a picture is also compared
    // by height.
    const int g = gap / 2 - 1;
    const bool picture = !text.IsEmpty() && text.Str_ptr()[0] == u'$' && holds_image(text);
    if (!picture && y1 != other.y1)
        return false;
    const bool across = is_overlap(x1 - g, x2 + g, other.x1 - g, other.x2 + g);
    if (!picture)
        return across;
    return across && is_overlap(y1 - g, y2 + g, other.y1 - g, other.y2 + g);
}

bool TWtext1::InObject(int x, int y) const { return link.IsAny() && x1 <= x && x <= x2 && y1 <= y && y <= y2; }

void TWtext1::Set(const TWtext1& other) {
    y1 = y2 = other.y1;
    if (kind == u'(' && (text.Contains(u"$BOX") || text.Contains(u"$GRID")) && text.Contains(u"A:")) {
        // A box of absolute sizes starts where it was put: it may only move further left.
        if (x1 > other.x1)
            x1 = x2 = other.x1 - 1;
        return;
    }
    // One unit to either side makes the marker sort next to the other item on the same y1: with
    // other.x1 = 50 an opening marker lands on 49 and a closing one on 51.
    x1 = x2 = kind == u'(' ? other.x1 - 1 : other.x1 + 1;
}
