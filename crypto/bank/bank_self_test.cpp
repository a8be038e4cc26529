// Bucket and pair tests of the generator bank.
#include "crypto/bank/bank_self_test.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "crypto/bank/generator_bank.h"
#include "crypto/state/engine_state.h"
#include "foundation/diag/messages.h"
#include "foundation/text/tstring.h"

// Checks how evenly the random generator spreads its numbers, and refills a table from it.
// random_test1 counts 10000 draws over 100 buckets, expects 100 in each and returns the average
// deviation, with the report box optional. random_test2 counts pairs of successive draws to show
// whether one value influences the next. Both clear their shared count tables first and leave the
// counts there afterwards.
int random_test1(bool show) {
    std::memset(disT, 0, sizeof disT);
    for (int k = 0; k < 10000; ++k)
        ++disT[random(1, 100) - 1];
    TString report;
    int below = 0, equal = 0, above = 0, sum = 0, worst = -1;
    for (int i = 0; i < 100; ++i) {
        if (i > 0 && i % 10 == 0)
            report << u"\n";
        const int distance = std::abs(disT[i] - 100);
        // A star marks each new largest deviation so far; starting from -1, the first bucket gets
        // one even at distance 0.
        if (distance > worst) {
            worst = distance;
            report << u" *";
        }
        report << u" " << disT[i];
        sum += distance;
        if (disT[i] < 100)
            ++below;
        else if (disT[i] == 100)
            ++equal;
        else
            ++above;
    }
    report << u"\naverage=" << 100 << u" #<" << below << u" #=" << equal << u" #>" << above << u"\navg_dev="
           << sum / 100 << u" max=" << worst;
    if (show)
        test_box(report.Str_ptr());
    return sum / 100;
}

void random_test2() {
    std::memset(cdisT, 0, sizeof cdisT);
    long long previous = random(1, 32);
    // Each draw ends one pair and begins the next, giving 99999 pairs. Spread over 32 x 32 = 1024
    // cells that is about 97.7, hence the 98 used below.
    for (int k = 1; k < 100000; ++k) {
        const long long current = random(1, 32);
        ++cdisT[previous - 1][current - 1];
        previous = current;
    }
    min_counT = cdisT[0][0];
    max_counT = cdisT[0][0];
    int sum = 0, worst = 0;
    for (auto& row : cdisT)
        for (const int count : row) {
            min_counT = std::min(min_counT, count);
            max_counT = std::max(max_counT, count);
            sum += std::abs(count - 98);
            worst = std::max(worst, std::abs(count - 98));
        }
    TString report(u"avg=98 avg_dev=");
    report << sum / 1024 << u"\nmax_dev=" << worst << u" min_counT=" << min_counT << u" max_counT=" << max_counT;
    test_box(report.Str_ptr());
}

void random_test3() {
    for (auto& r : rnumbeR)
        r = static_cast<int>(random(1, 8));
}
