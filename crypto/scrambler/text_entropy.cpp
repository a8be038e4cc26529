// How mixed the characters of a text file are.
#include "crypto/scrambler/base64_text.h"

#include "foundation/files/disk_file.h"
#include "foundation/numeric/numeric.h"
#include "foundation/text/text_compare.h"

namespace {

constexpr int ENOUGH = 2000;
constexpr int TOO_FEW = 10;

} // namespace

// Gives a score from about 0 to 1 for how often the character class changes, skipping blanks and
// stopping after 2000 characters. A change earns up to 3 points, by comparison with the character
// two changes back. Alternating between two characters of different classes earns 1 each time,
// near 0.33; cycling through three classes earns 3, near 1.
float entropy(TDiskFile& file) {
    if (!file.IsOpen())
        return 0.5f;
    char16_t line[LINE_BUFFER_MAX + 1];
    int counted = 0;
    int score = -1;
    int prev_class = 0;
    // The characters recorded at the last two changes of class; [1] is two changes back.
    char16_t recorded[2] = {0, 0};
    while (counted < ENOUGH && file.Get_line(line, LINE_BUFFER_MAX)) {
        // Tried on each line until a non-blank character has been counted, so leading blank lines
        // do not hide the marker.
        if (counted == 0 && match(u"*VERSION", line, 0) == match_code::prefix) {
            file.Rewind();
            return 0.0f;
        }
        for (int k = 0; line[k] && counted < ENOUGH; ++k) {
            const char16_t c = line[k];
            if (c == u'\t' || c == u'\n' || c == u' ' || c == u'\r')
                continue;
            ++counted;
            const int cls = char_type(c > 127 ? '+' : static_cast<char>(c));
            if (cls == prev_class)
                continue;
            ++score;
            const char16_t back = recorded[1];
            if (c != back)
                ++score;
            if (cls != char_type(back > 127 ? '+' : static_cast<char>(back)))
                ++score;
            recorded[1] = recorded[0];
            recorded[0] = c;
            prev_class = cls;
        }
    }
    file.Rewind();
    // Too short a text gets the same middle value as an unopened file; this also keeps a count of
    // zero out of the division.
    if (counted < TOO_FEW)
        return 0.5f;
    return static_cast<float>(round(static_cast<double>(score) / counted / 3.0, 2));
}
