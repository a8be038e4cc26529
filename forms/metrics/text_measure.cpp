/*
 * Turns texts into pixel sizes and wrap positions. text_size is the base: it splits at line feeds
 * and measures each piece, and the wrapping code measures its growing prefixes through it.
 * fit_text finds one line at a time under a TFitRule, and text_height calls it repeatedly, adding
 * up the line heights. init_sizes stores the shared layout measures taken from a canvas's font, so
 * code that lays out by them depends on its having run with the right font.
 */
#include "forms/metrics/text_measure.h"

#include "forms/controls/control_kinds.h"
#include "foundation/diag/messages.h"
#include "foundation/text/number_text.h"
#include "foundation/text/tstring.h"
#include "platform/os/state_resets.h"

int XUNITS = 100;
int YUNITS = 100;
int screen_xunitS = 100;
int screen_yunitS = 100;
int prt_xunitS = 100;
int prt_yunitS = 100;
[[maybe_unused]] const bool state_reset =
    plat::os::keep_initial(XUNITS, YUNITS, screen_xunitS, screen_yunitS, prt_xunitS, prt_yunitS);

namespace {

char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// A text shorter than the prefix fails at its own terminator, so nothing is read past its end.
bool starts_with_ci(const char16_t* text, const char16_t* prefix) {
    for (int i = 0; prefix[i]; ++i)
        if (lower(text[i]) != lower(prefix[i]))
            return false;
    return true;
}

// The first n characters; none is one blank.
TSize measure_prefix(const char16_t* text, int n, TCanvas* canvas) {
    // text_size takes n = 0 as the whole text, so a prefix of no characters has to be caught here.
    return n > 0 ? text_size(text, canvas, n) : text_size(u" ", canvas, 0);
}

// The style is changed on the canvas's own font, so it must be put back before returning;
// otherwise later drawing would lose its bold or italic.
TSize plain_style_extent(TCanvas* canvas) {
    TFont* font = canvas->Font();
    const TFontStyles style = font->Style();
    font->SetStyle(0);
    const TSize size = canvas->TextExtent(u"WgyZ");
    font->SetStyle(style);
    return size;
}

void warn_first_word(const char16_t* text, int width) {
    TString m(u"First word of:\n");
    m << text << u"\ndoes not fit in width of ";
    // DECIMALS is shared, so it is changed just for this one number and then restored. A width of
    // 250 pixels at 100 units per inch gives 2.5 inches.
    const short decimals = DECIMALS;
    DECIMALS = 2;
    m << static_cast<double>(width) / screen_xunitS;
    DECIMALS = decimals;
    m << u" inches\n(It will be split onto two lines)";
    info_box(m.Str_ptr(), nullptr);
}

} // namespace

TSize text_size(const char16_t* text, TCanvas* canvas, int n) {
    if (which_ptr(canvas, u"text_size", nullptr) != 0)
        return BUTTON_BORDER;
    String whole = text && text[0] ? String(text) : String(u" ");
    // An n at or beyond the end leaves the text whole.
    if (n > 0 && n < static_cast<int>(whole.size()))
        whole.resize(static_cast<std::size_t>(n));
    TSize result;
    int pieces = 0;
    std::size_t from = 0;
    for (;;) {
        const std::size_t lf = whole.find(u'\n', from);
        const TSize piece = canvas->TextExtent(whole.substr(from, lf == String::npos ? String::npos : lf - from));
        ++pieces;
        if (piece.cx > result.cx)
            result.cx = piece.cx;
        result.cy = piece.cy;
        if (lf == String::npos)
            break;
        from = lf + 1;
    }
    // Three pieces whose last is 16 high give 48.
    result.cy *= pieces;
    return result;
}

int text_width(const char16_t* text, TCanvas* canvas) { return text_size(text, canvas, 0).cx; }

void get_char_size(int& width, int& height, TCanvas* canvas) {
    if (which_ptr(canvas, u"get_char_size", nullptr) != 0)
        return;
    const TSize size = plain_style_extent(canvas);
    width = size.cx / 4;
    height = size.cy;
}

void init_sizes(TCanvas* canvas) {
    if (which_ptr(canvas, u"init_sizes", nullptr) != 0)
        return;
    const TSize size = plain_style_extent(canvas);
    // An extent 48 wide gives CHAR_W 12, OBJ_GAP 4 and SCROLL_WIDTH 24.
    CHAR_W = size.cx / 4;
    LINE_HEIGHT = size.cy;
    const int height = canvas->Font()->Height();
    // A negative font height is the character height itself and just loses its sign: -12 gives 12.
    // A positive one is a cell height, so the measured line less 5 is used instead; 0 stays 0.
    FONT_HEIGHT = height < 0 ? -height : height > 0 ? LINE_HEIGHT - 5 : 0;
    OBJ_GAP = CHAR_W / 3;
    SCROLL_WIDTH = 2 * CHAR_W;
    XUNITS = YUNITS = canvas->Font()->PixelsPerInch();
}

void printer_coord(int& out_x, int& out_y, int x, int y, int left_margin) {
    // Multiplying before dividing keeps the precision of whole numbers: x = 150 with a margin of
    // 50, 300 printer and 100 screen units gives 300. The margin is taken off x alone.
    out_x = (x - left_margin) * prt_xunitS / screen_xunitS;
    out_y = y * prt_yunitS / screen_yunitS;
}

namespace {

// Where a line may break and how long it may be. Mail lines break at '<' and '>' too and are
// cut by count: 80 characters, a link's text up to its '>', no limit for the lines that
// must stay whole (attachments, subjects, addresses).
struct TFitRule {
    bool mail = false;
    bool unlimited = false;
    int limit = 73000;
    int width = 0;

    bool skipped(char16_t c) const { return c == u' ' || (mail && (c == u'<' || c == u'>')); }
    bool is_break(char16_t c) const { return c == u'\0' || c == u'\n' || skipped(c); }
    // Pixel width counts only outside mail mode; the character limit counts in both, unless the
    // line is unlimited.
    bool too_long(int end, const TSize& size) const {
        return !unlimited && (end > limit || (!mail && size.cx > width));
    }
};

// A width of 0 never arrives here, because fit_text answers it first. For a link the limit is the
// position just after its '>': "href=abc>" has it at index 8, so the limit is 9.
TFitRule fit_rule(const char16_t* text, int width, bool mail) {
    TFitRule rule;
    rule.mail = mail;
    rule.width = width;
    rule.unlimited = width < 0;
    if (!mail)
        return rule;
    if (width > 0 &&
        (starts_with_ci(text, u"Attach:") || starts_with_ci(text, u"Subject:") || starts_with_ci(text, u"http")))
        rule.unlimited = true;
    if (starts_with_ci(text, u"href=")) {
        int gt = 0;
        while (text[gt] && text[gt] != u'>')
            ++gt;
        if (text[gt])
            rule.limit = gt + 1;
        else
            rule.unlimited = true;
    } else if (!rule.unlimited) {
        rule.limit = 80;
    }
    return rule;
}

int fitted(int& width_out, int& height_out, const TSize& size, int n) {
    width_out = size.cx;
    height_out = size.cy;
    return n;
}

// The first word alone (end characters) is too wide: it is split where it fits, or not at
// all when not one character does.
int split_first_word(int& width_out, int& height_out, const char16_t* text, int end, const TFitRule& rule,
                     TCanvas* canvas, bool warn) {
    // Drops one character at a time until the rest fits: under the mail limit of 80, a word of 100
    // characters is cut to 80. A result of 0 means not even one character fitted, and the caller
    // must move on by itself.
    for (int e = end;;) {
        if (warn)
            warn_first_word(text, rule.width);
        if (--e <= 0)
            return fitted(width_out, height_out, text_size(u" ", canvas, 0), 0);
        const TSize shorter = measure_prefix(text, e, canvas);
        if (!rule.too_long(e, shorter))
            return fitted(width_out, height_out, shorter, e);
    }
}

} // namespace

// The count leaves out the break character after the line, so the caller has to step over it. For
// "one two three" with room for two words, the third starts at 8 and the result is 7, with the
// size measured for "one two".
int fit_text(int& width_out, int& height_out, const char16_t* text, int width, TCanvas* canvas, bool warn, bool mail) {
    if (!canvas || !object_alive(canvas))
        return 0;
    if (!text || !text[0])
        return fitted(width_out, height_out, text_size(u" ", canvas, 0), 0);
    if (width == 0)
        return fitted(width_out, height_out, text_size(text, canvas, 0), text_length(text));
    const TFitRule rule = fit_rule(text, width, mail);
    // Word by word: the line grows while the words so far fit.
    int start = 0;
    while (rule.skipped(text[start]))
        ++start;
    TSize last;
    for (;;) {
        int end = start;
        while (!rule.is_break(text[end]))
            ++end;
        // The prefix is measured from the start of the text each time, so the blanks between words
        // count towards the width.
        const TSize size = measure_prefix(text, end, canvas);
        if (rule.too_long(end, size))
            return start > 0 ? fitted(width_out, height_out, last, start - 1)
                             : split_first_word(width_out, height_out, text, end, rule, canvas, warn);
        if (text[end] == u'\0' || text[end] == u'\n')
            return fitted(width_out, height_out, size, end);
        // Kept for the next round: when the following word is too long, this is the size of the
        // line that is returned.
        last = size;
        start = end + 1;
        while (rule.skipped(text[start]))
            ++start;
    }
}

int text_height(const char16_t* text, int width, TCanvas* canvas, bool warn, TFormBorderStyle border) {
    if (which_ptr(canvas, u"text_height", nullptr) != 0)
        return 0;
    if (!text || !text[0])
        return 1;
    // A single border takes one pixel on each side: 2 come off the width here and 2 are added to
    // the height at the end. Too narrow a box gives 0.
    if (border == bsSingle) {
        width -= 2;
        if (width <= 4)
            return 0;
    }
    const String copy(text);
    const int length = static_cast<int>(copy.size());
    int total = 0;
    for (int pos = 0; pos < length;) {
        int w = 0;
        int h = 0;
        const int taken = fit_text(w, h, copy.c_str() + pos, width, canvas, warn, false);
        total += h;
        // Not even one character fits: the character goes on a line of its own.
        pos += taken > 0 ? taken : 1;
        // Steps over the one blank or line feed that ended the line, so it does not open the next
        // one.
        if (pos < length &&
            (copy[static_cast<std::size_t>(pos)] == u'\n' || copy[static_cast<std::size_t>(pos)] == u' '))
            ++pos;
    }
    return border == bsSingle ? total + 2 : total;
}
