/*
 * Checks run by hand on the generator bank, the polynomial input, the text compression and the
 * spread of random values. The two compression checks work as a pair through files beside the
 * source: test_compression writes the compressed text that test_decompress later reads, so it has
 * to run first on the same path. Their reports go through one closing step to the test box and, if
 * wanted, to the caller, while DisplayGraph paints its result straight onto the form.
 */
#include "app/developer_checks/developer_tests.h"

#include "app/main/main_form.h"
#include "crypto/bank/generator_bank.h"
#include "crypto/charset/scrub.h"
#include "crypto/compress/text_compress.h"
#include "crypto/random/random_source.h"
#include "crypto/ring/polynomial.h"
#include "crypto/state/engine_state.h"
#include "forms/controls/control_values.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/text/tstring.h"
#include "platform/os/clock.h"
#include "platform/vcl/tcanvas.h"
#include "platform/vcl/tedit.h"

namespace {

void list_generators(TString& report) {
    for (int g = 0; g < num_RNG && g < MAX_RNG; ++g)
        report << u"\n  #" << g + 1 << u" offset=" << r_offseT[g] << u" mult=" << r_mulT[g] << u" seed=" << init_seeD[g]
               << u" mod div=" << mod_diV[g];
}

// "<name>.txt" with the ending replaced; false when the path does not end in ".txt".
bool with_ending(TString& out, const TString& path, const char16_t* ending) {
    const int n = path.Length();
    // The length test comes first, so the pointer to the last four characters cannot fall before
    // the start of a short path.
    if (n < 4 || !TString(path.Str_ptr() + n - 4).Eq(u".txt", 1))
        return false;
    out.Set_string(path.Str_ptr(), n - 4);
    out << ending;
    return true;
}

// Gives -1 for a character that is no hex digit, which lets DisplayGraph skip it instead of
// counting it.
int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Returns true in every case, so that a check can end with it; report may be null.
bool finish(const TString& text, TString* report) {
    test_box(text.Str_ptr());
    if (report)
        *report = text;
    return true;
}

} // namespace

void test_code() {
    TString report(u"Generators from a hex text:");
    TString hex(u"0123456789ABCDEF0123456789ABCDEF0123456789");
    if (create_keys_hex(hex))
        list_generators(report);
    else
        report << u" refused";
    // The second keying is listed from the same tables as the first, so each list must be written
    // before the next keying.
    report << u"\nGenerators from a password:";
    TString pw(u"Developer-Test-Key-42");
    if (create_keys_pw(pw))
        list_generators(report);
    else
        report << u" refused";
    TString back;
    find_pw_keys(back);
    report << u"\nKey text found again: " << (back == pw ? u"same" : u"different");
    test_box(report.Str_ptr());
}

// Terms as "3X^2-X+5": an optional sign, an optional count, and X with an optional power.
bool get_poly(TPolynomial& p, TEdit* box) {
    TString text;
    get_string_item(text, box, true);
    text.ToUpper();
    text.TakeoutAll(u" ");
    text.TakeoutAll(u"\t");
    const char16_t* t = text.Str_ptr();
    const int n = text.Length();
    if (n == 0)
        return false;
    // Reads digits from at onwards and tells whether there were any. It stops once value has
    // reached 1000000000, so value cannot overflow; digits left over then make the caller refuse
    // the text.
    auto number = [&](int& at, long long& value) {
        const int from = at;
        value = 0;
        while (at < n && t[at] >= u'0' && t[at] <= u'9' && value < 1000000000)
            value = value * 10 + (t[at++] - u'0');
        return at > from;
    };
    // Each round takes one term. "3X^2-X+5" adds 3 at power 2, then -1 at power 1, then 5 at power
    // 0.
    for (int at = 0; at < n;) {
        long long sign = 1;
        if (t[at] == u'+' || t[at] == u'-')
            sign = t[at++] == u'-' ? -1 : 1;
        long long count = 0;
        const bool has_count = number(at, count);
        if (!has_count)
            count = 1;
        long long power = 0;
        if (at < n && t[at] == u'X') {
            ++at;
            power = 1;
            // The comma steps over the caret before the power is read, so "X^" without digits is
            // refused.
            if (at < n && t[at] == u'^' && (++at, !number(at, power)))
                return false;
        } else if (!has_count) {
            return false;
        }
        // A term must be followed by a sign or the end of the text: "2X3" is refused at the 3.
        // Terms before the refused one have already been added to p.
        if (power > 100000 || (at < n && t[at] != u'+' && t[at] != u'-'))
            return false;
        const int i = static_cast<int>(power);
        // The term is added to what p already holds, so "X+X" counts 2 at power 1, and
        // coefficients p came with stay in the sum.
        p.Set(i, p.Coeff(i) + sign * count);
    }
    return true;
}

bool test_compression(TString& path, TString* report) {
    TString text, scrubbed_name, compressed_name;
    if (!with_ending(scrubbed_name, path, u"-scrub.txt") || !with_ending(compressed_name, path, u"-comp.txt") ||
        !read_text(text, path.Str_ptr()))
        return false;
    scrub(text);
    if (!save_text(text, scrubbed_name.Str_ptr()))
        return false;
    // The length is taken after the scrub and before compress_text works on the same string, so
    // the saving is measured against the scrubbed text.
    const int original = text.Length();
    const auto start = plat::os::tick_count();
    show_hourglass();
    int saved = 0;
    const char result = compress_text(text, '1', &saved);
    remove_hourglass();
    const auto elapsed = plat::os::tick_count() - start;
    if (!save_text(text, compressed_name.Str_ptr()))
        return false;
    TString out(u"Compression result=");
    // The percentage is a whole number, rounded down: 333 saved of 1000 shows 33. An empty text
    // shows 0 instead of dividing by zero.
    out << static_cast<char16_t>(result) << u" len=" << original << u" saved=" << saved << u" ("
        << (original > 0 ? saved * 100 / original : 0) << u"%) time=" << static_cast<long long>(elapsed) << u" ms";
    return finish(out, report);
}

bool test_decompress(TString& path, TString* report) {
    TString original, compressed, compressed_name, restored_name;
    if (!with_ending(compressed_name, path, u"-comp.txt") || !with_ending(restored_name, path, u"-scrub1.txt") ||
        !read_text(original, path.Str_ptr()) || !read_text(compressed, compressed_name.Str_ptr()))
        return false;
    const auto start = plat::os::tick_count();
    TString text(compressed);
    // A text the compression left as it was is its own restored form.
    if (compressed.Length() > 0 && compressed.Str_ptr()[0] == u'1' && !decompress_text(text))
        text = compressed;
    // The comparison below is with the source file itself, not with its scrubbed form, so the
    // scrub has to be undone first.
    unscrub(text);
    const auto elapsed = plat::os::tick_count() - start;
    if (!save_text(text, restored_name.Str_ptr()))
        return false;
    TString out(u"Original: len=");
    out << original.Length() << u" Decompressed: len=" << text.Length() << u" "
        << (text == original ? u"Same" : u"Different") << u" time=" << static_cast<long long>(elapsed) << u" ms";
    return finish(out, report);
}

// A grid of cells whose shade shows how often a value came up.
void DisplayGraph(TZVMainForm& form, int mode) {
    TCanvas* canvas = form.Canvas();
    if (!canvas)
        return;
    int values[100] = {};
    int count = 0;
    if (mode == 1) {
        for (int i = 0; i < 100; ++i)
            values[i] = disT[i];
        count = 100;
    } else if (mode == 2) {
        // The remainder of a negative number is negative in C++, so 100 is added and the remainder
        // taken again: -7 lands in cell 93 rather than before the array.
        for (int i = 0; i < 10000; ++i)
            ++values[(rnumbeR[i] % 100 + 100) % 100];
        count = 100;
    } else {
        // Reads up to 28 characters or to the terminating zero, whichever comes first, and uses
        // only the first 16 cells, one for each hex digit.
        for (int i = 0; i < 28 && rng_timeR[i]; ++i)
            if (const int v = hex_value(rng_timeR[i]); v >= 0)
                ++values[v];
        count = 16;
    }
    // Starting at 1 keeps the shade's division valid when all counts are zero.
    int most = 1;
    for (int i = 0; i < count; ++i)
        most = values[i] > most ? values[i] : most;
    // A hundred values make a grid of 10 by 10, sixteen one of 4 by 4.
    const int columns = count == 100 ? 10 : 4;
    const int cell = 12;
    // The paint before this one may have left the brush clear, which would fill nothing.
    TBrush* brush = canvas->Brush();
    const TColor colour = brush->Color();
    const TBrushStyle style = brush->Style();
    brush->SetStyle(bsSolid);
    for (int i = 0; i < count; ++i) {
        // The highest count gives full blue and a zero count white. With a highest count of 20, a
        // count of 5 gives 255 - 63 = 192.
        const int shade = 255 - values[i] * 255 / most;
        brush->SetColor(rgb_color(shade, shade, 255));
        const int x = 10 + (i % columns) * cell, y = 10 + (i / columns) * cell;
        canvas->Rectangle(x, y, x + cell, y + cell);
    }
    // The canvas's brush is shared with the rest of the painting, so its colour and style are put
    // back.
    brush->SetColor(colour);
    brush->SetStyle(style);
}
