// Developer reports of the pattern index: how its patterns spread over lengths, frequencies
// and savings, and how the coding pass used them. Counts only, never pattern bytes.
#include "crypto/compress/pattern_build.h"
#include "crypto/compress/pattern_index.h"
#include "crypto/compress/pattern_report.h"
#include "crypto/state/engine_state.h"
#include "foundation/diag/messages.h"
#include "foundation/text/tstring.h"

namespace {

constexpr int TOP = 20;  // the last row and column; higher values are counted there
constexpr int CELL = 6;  // digits of a table cell
constexpr int LABEL = 3; // digits of a row label

// The minus sign takes a place of its own: -45 counts as 3, so a width of 6 leaves 3 to fill. A
// number wider than its column gets no blanks and is written in full.
void right_aligned(TString& out, long long v, int width) {
    const int digits = v < 0 ? num_digits(static_cast<int>(-v)) + 1 : num_digits(static_cast<int>(v));
    add_blanks(out, width - digits);
    out << v;
}

int clamp_top(int v) { return v < 0 ? 0 : (v > TOP ? TOP : v); }

// Each coding and each expansion raises the pass number by one, so it can go beyond the three
// frequency columns. Higher values use the last column.
int current_pass() {
    const int p = pattern_indeX.pass;
    return p < 0 ? 0 : (p > 2 ? 2 : p);
}

// The saving that applies to a pattern with the id sizes of the last Calc.
int applicable_saving(const TFPattern& p) { return pattern_indeX.id_size == 1 || p.id <= P1MAX ? p.saved1 : p.saved2; }

void append_frequency_table(TString& out) {
    const int n = pattern_indeX.Num_ele();
    const int pass = current_pass();
    // Starting at MIN_W gives the table at least one column, however short the patterns are.
    int longest = MIN_W;
    for (int i = 1; i <= n; ++i)
        longest = pattern_indeX[i].len > longest ? pattern_indeX[i].len : longest;
    // The counts array has TOP + 1 columns, so this limit also keeps the index below within it.
    if (longest > TOP)
        longest = TOP;
    int counts[TOP + 1][TOP + 1] = {};
    for (int i = 1; i <= n; ++i) {
        const TFPattern& p = pattern_indeX[i];
        const int len = p.len < MIN_W ? MIN_W : (p.len > longest ? longest : p.len);
        // The row is the frequency and the column the length. A pattern used 35 times is counted
        // in row 20.
        ++counts[clamp_top(p.freq[pass])][len];
    }
    add_blanks(out, LABEL);
    for (int len = MIN_W; len <= longest; ++len)
        right_aligned(out, len, CELL);
    for (int row = 0; row <= TOP; ++row) {
        int row_total = 0;
        for (int len = MIN_W; len <= longest; ++len)
            row_total += counts[row][len];
        // Frequencies that no pattern has are left out, so the row labels can jump.
        if (row_total == 0)
            continue;
        out << u"\n";
        right_aligned(out, row, LABEL);
        for (int len = MIN_W; len <= longest; ++len)
            right_aligned(out, counts[row][len], CELL);
        out << u" => " << row_total;
    }
}

void append_savings(TString& out) {
    // Classes of three: below 0, 0-2, 3-5, ..., and 60 or more in the last.
    int count[TOP + 2] = {};
    long long sum[TOP + 2] = {};
    long long total = 0;
    for (int i = 1; i <= pattern_indeX.Num_ele(); ++i) {
        const int s = applicable_saving(pattern_indeX[i]);
        // Class 0 takes the losses and the others are shifted up by one. A saving of 7 goes to
        // class 3, shown as 6-8; 59 goes to class 20, shown as 57-59; 60 and more go to class 21.
        const int k = s < 0 ? 0 : 1 + (s / 3 > TOP ? TOP : s / 3);
        ++count[k];
        sum[k] += s;
        // Losses are left out of the total, so it can be higher than the class sums added
        // together.
        if (s > 0)
            total += s;
    }
    for (int k = 0; k <= TOP + 1; ++k) {
        if (count[k] == 0)
            continue;
        out << u"\n";
        if (k == 0)
            out << u"   < 0";
        else if (k == TOP + 1)
            out << u" >= " << 3 * TOP;
        else {
            // Turns the class number back into its lowest saving: class 3 gives 3 * 2 = 6, and the
            // range ends 2 higher.
            right_aligned(out, 3LL * (k - 1), LABEL);
            out << u"-";
            right_aligned(out, 3LL * (k - 1) + 2, 2);
        }
        out << u":";
        right_aligned(out, count[k], CELL);
        right_aligned(out, sum[k], CELL + 2);
    }
    out << u"\nTotal Saved: " << total;
}

} // namespace

// Counts the digits of a value of 0 or more. A negative one gives 1, so right_aligned passes the
// value without its sign.
int num_digits(int n) {
    int digits = 1;
    for (long long v = n; v >= 10; v /= 10)
        ++digits;
    return digits;
}

void add_blanks(TString& out, int n) {
    // Writes about a third more blanks than asked for, rounded down: 6 becomes 8, while 1 stays 1.
    // A negative n writes none.
    const int blanks = static_cast<int>(n * 1.34);
    for (int k = 0; k < blanks; ++k)
        out << u' ';
}

void show_dist(const char* title) {
    TString out;
    out << (title ? title : "") << u":  MAX_W=" << MAX_W << u" C-Method=" << static_cast<char16_t>(choose_methoD);
    if (choose_methoD == 'A')
        out << u" B-Method=" << static_cast<char16_t>(better_methoD);
    // Shows the real pass number, while the counts come from the limited one. After a fourth pass
    // the title says 4 and the figures are those of the third column.
    out << u"\nLength vs Frequency Distribution: (Pass#" << pattern_indeX.pass + 1 << u")\n    ";
    const int n = pattern_indeX.Num_ele();
    const int pass = current_pass();
    if (n == 0)
        out << u"(None)";
    else
        append_frequency_table(out);
    long long total_freq = 0;
    int least = 0;
    int most = 0;
    for (int i = 1; i <= n; ++i) {
        const int f = pattern_indeX[i].freq[pass];
        total_freq += f;
        // The first pattern sets both limits. Starting from 0 alone would make the lowest
        // frequency 0 even when every pattern was used. An empty index shows 0 for both.
        least = i == 1 || f < least ? f : least;
        most = i == 1 || f > most ? f : most;
    }
    out << u" => " << n << u"\nTotal # of Patterns: " << n << u" Total Frequency: " << total_freq << u"\nMin Freq: "
        << least << u" Max Freq: " << most << u"\n\nBytes Saved Distribution:  (using "
        << (pattern_indeX.id_size == 1 ? u"1 byte" : u"Variable size") << u" Id#) P1MAX=" << P1MAX << u" P2MAX="
        << P2MAX;
    append_savings(out);
    test_box(out.Str_ptr());
}

// Sets the frequencies of the second pass, the estimate, against those of the third. Each pattern
// falls into exactly one of the four groups, so they add up to the total.
void compare_freq() {
    int zero = 0;
    int less = 0;
    int same = 0;
    int more = 0;
    const int n = pattern_indeX.Num_ele();
    for (int i = 1; i <= n; ++i) {
        const TFPattern& p = pattern_indeX[i];
        // Tested first, so a pattern with 0 in both passes counts as zero and not as the same.
        if (p.freq[THIRD_PASS] == 0)
            ++zero;
        else if (p.freq[THIRD_PASS] < p.freq[SECOND_PASS])
            ++less;
        else if (p.freq[THIRD_PASS] == p.freq[SECOND_PASS])
            ++same;
        else
            ++more;
    }
    TString out(u"Estimated & Actual Frequency:");
    out << u"\n# Zero: " << zero << u"\n# Less: " << less << u"\n# Same: " << same << u"\n# More: " << more
        << u"\n\nTotal: " << n;
    test_box(out.Str_ptr());
}
