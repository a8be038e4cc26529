/*
 * Sets up and tears down the state that compression tests share, and supplies their texts. Each
 * test starts with prepared sort arrays, no remembered sort range and a cleared pattern index;
 * teardown empties the index and drops the range again, so nothing carries over to the next test.
 * The helpers read fixture files as raw bytes, map each byte to one character and back, and
 * generate repeatable prose.
 */
#include "tests/crypto/compress_fixture.h"

#include <fstream>
#include <sstream>

#include "crypto/compress/pattern_index.h"
#include "foundation/sort/distribution_sort.h"

void forget_pattern_range() {
    TListSetting probe;
    probe.name = "Pattern";
    const int entry = list_infO.In_list(probe, 1);
    if (entry >= 1)
        list_infO.Remove(entry);
}

void CompressTest::SetUp() {
    EngineTest::SetUp();
    prepare_sort(37500);
    forget_pattern_range();
    pattern_indeX.Clear(true);
}

void CompressTest::TearDown() {
    pattern_indeX.Stretch(0);
    forget_pattern_range();
    EngineTest::TearDown();
}

std::string compress_data(const char* name) { return std::string(ZELVANE_TEST_DATA) + "/compress/" + name; }

std::string read_file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

TString latin1_text(const std::string& bytes) {
    TString t;
    for (unsigned char c : bytes)
        t << static_cast<char16_t>(c);
    return t;
}

std::string latin1_bytes(const TString& text) {
    std::string out;
    // Keeps the low byte of each character, so the bytes come back exactly only for texts without
    // characters above 255.
    for (int k = 0; k < text.Length(); ++k)
        out += static_cast<char>(text.Str_ptr()[k] & 0xFF);
    return out;
}

std::string make_prose(int n) {
    static const char* const words[] = {
        "the",   "river", "of",    "light", "and",    "stone",  "was",   "a",     "quiet", "morning", "when",
        "she",   "came",  "down",  "to",    "water",  "with",   "her",   "old",   "dog",   "they",    "walked",
        "along", "bank",  "where", "reeds", "bent",   "in",     "wind",  "every", "day",   "seemed",  "longer",
        "than",  "last",  "but",   "no",    "one",    "minded", "small", "boats", "drift", "past",    "village",
        "bells", "rang",  "at",    "noon",  "people", "gather", "bread", "from",  "ovens", "warm",    "still"};
    const int count = sizeof words / sizeof words[0];
    unsigned state = 20261215;
    // Unsigned arithmetic wraps, which keeps the sequence fixed. The low eight bits are dropped
    // because they repeat with short periods.
    auto next = [&state](int m) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 8) % static_cast<unsigned>(m));
    };
    std::string out;
    while (static_cast<int>(out.size()) < n) {
        const int k = 4 + next(12);
        std::string sentence;
        for (int i = 0; i < k; ++i) {
            if (i)
                sentence += ' ';
            sentence += words[next(count)];
        }
        sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
        sentence += next(6) ? ". " : ".\n";
        out += sentence;
    }
    // Cuts to exactly n characters, possibly inside a word; n must not be negative.
    out.resize(static_cast<size_t>(n));
    return out;
}
