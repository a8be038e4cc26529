// Compressing texts: round trips, the frozen compressed forms, and the reader's refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "crypto/charset/character_sets.h"
#include "crypto/compress/pattern_build.h"
#include "crypto/compress/pattern_hash.h"
#include "crypto/compress/pattern_index.h"
#include "crypto/compress/text_compress.h"
#include "foundation/text/number_text.h"
#include "tests/crypto/compress_fixture.h"
#include "tests/support/text_printers.h"

namespace {

// Compresses and expands; the expansion must give the text back exactly.
char round_trip(const std::string& plain, int* saved = nullptr) {
    // The saving starts at -1, a value that lets a caller see when compress_text did not write it.
    TString text = latin1_text(plain);
    int s = -1;
    const char result = compress_text(text, '1', &s);
    if (saved)
        *saved = s;
    if (result == 'Y') {
        // The reported saving must equal the real drop in length, with header and index counted in
        // the compressed form.
        EXPECT_EQ(text.Length(), static_cast<int>(plain.size()) - s);
        EXPECT_TRUE(decompress_text(text));
    }
    // Checked for every result: a text that was not compressed must come back untouched.
    EXPECT_EQ(latin1_bytes(text), plain);
    return result;
}

TEST_F(CompressTest, NothingToCompress) {
    int saved = -1;
    TString empty;
    EXPECT_EQ(compress_text(empty, '1', &saved), '>');
    EXPECT_EQ(empty.Length(), 0);
    EXPECT_EQ(saved, -1) << "no index: the saving is not written";
    EXPECT_EQ(round_trip("x"), '>');
    EXPECT_EQ(round_trip("abcdefghijklmnopqrstuvwxyz0123456789"), '>') << "nothing repeats";
    EXPECT_FALSE(decompress_text(empty));
    EXPECT_EQ(boxes(), 0u);
}

TEST_F(CompressTest, RoundTrips) {
    int saved = 0;
    EXPECT_EQ(round_trip(std::string(5000, 'a'), &saved), 'Y');
    EXPECT_GT(saved, 4700);
    EXPECT_EQ(round_trip("abcabcabcabcabcabcabcabcabcabcabcabc"), 'Y');
    // A literal run at the very end, and a text whose last token is a pattern.
    EXPECT_EQ(round_trip(make_prose(3000) + "QZJ"), 'Y');
    EXPECT_EQ(round_trip(make_prose(3000) + " the river"), 'Y');
    // Every byte value but NUL and the run mark.
    std::string bytes;
    // The formula gives values from 1 to 255, so NUL cannot occur, and a computed run mark becomes
    // 'x'. The factor r % 3 + 1 changes the order of the bytes from row to row, while every third
    // row repeats.
    for (int r = 0; r < 40; ++r)
        for (int c = 1; c < 256; ++c)
            if (c != '^')
                bytes += static_cast<char>((c * (r % 3 + 1)) % 255 + 1 == '^' ? 'x' : (c * (r % 3 + 1)) % 255 + 1);
    // The result is left open here; round_trip itself checks that the bytes survive either way.
    round_trip(bytes);
    EXPECT_EQ(boxes(), 0u);
}

TEST_F(CompressTest, TextsOverOneBlock) {
    // The sizes are exactly one block of 32768, one character more, and two full blocks with a
    // remainder of 7464.
    for (int n : {32768, 32769, 73000}) {
        std::string plain = make_prose(n);
        EXPECT_EQ(round_trip(plain), 'Y') << n;
    }
    // A repeated piece straddling the block boundary.
    std::string plain = make_prose(32760) + "0123456789012345678901234567890123456789";
    EXPECT_EQ(round_trip(plain), 'Y');
    EXPECT_EQ(boxes(), 0u);
}

TEST_F(CompressTest, TextsTheFormCannotCarryAreLeftAlone) {
    // Both texts repeat enough to be worth compressing, but one contains the run mark and the
    // other a character that does not fit in a byte.
    for (const char16_t* t : {u"abc^abc^abc^abc^abc^abc^", u"\u20acabc\u20acabc\u20acabc\u20acabc\u20acabc"}) {
        TString text(t);
        EXPECT_EQ(compress_text(text, '1', nullptr), '>');
        EXPECT_EQ(str(text), std::u16string(t));
    }
}

TEST_F(CompressTest, IndexBuildLeavesTheTableConsistentAndTheGroupingAlone) {
    const char16_t grouping = GROUPING_SYMBOL_INT;
    // Set to a known symbol so that a build which changes it and does not restore it is noticed.
    // The earlier value is put back before the remaining checks.
    GROUPING_SYMBOL_INT = u'.';
    TString text = latin1_text(make_prose(20000));
    ASSERT_TRUE(create_index(text));
    EXPECT_EQ(GROUPING_SYMBOL_INT, u'.');
    GROUPING_SYMBOL_INT = grouping;
    EXPECT_FALSE(hash_stats("after build", false, false)) << "every pattern sits at its own hash";
    EXPECT_LE(pattern_indeX.Num_ele(), P2MAX);
    for (int i = 1; i <= pattern_indeX.Num_ele(); ++i) {
        const TFPattern& p = pattern_indeX[i];
        ASSERT_EQ(p.id, i);
        // Ids up to P1MAX take one symbol and higher ones two, so each pattern is judged by the
        // saving that applies to its own id length.
        ASSERT_GT(i > P1MAX ? p.saved2 : p.saved1, 0) << "every pattern kept saves something";
    }
}

// The compressed forms of the fixture texts are fixed: a change of the hash, the savings,
// the cleaning quotas, the sort keys or the sort's tie order shows here.
struct TFrozen {
    const char* input;
    const char* frozen;
};

TEST_F(CompressTest, FrozenCompressedForms) {
    const TFrozen cases[] = {
        {"prose_2k.txt", "prose_2k.cmp"},
        {"prose_40k.txt", "prose_40k.cmp"},
        {"repetitive.txt", "repetitive.cmp"},
    };
    for (const auto& c : cases) {
        // Compressing the previous text may leave a sort range behind, which would make the result
        // depend on the order of the cases.
        forget_pattern_range();
        const std::string plain = read_file_bytes(compress_data(c.input));
        // read_file_bytes gives an empty string for a file it cannot open, so a missing input
        // stops the test here.
        ASSERT_FALSE(plain.empty()) << c.input;
        TString text = latin1_text(plain);
        ASSERT_EQ(compress_text(text, '1', nullptr), 'Y') << c.input;
        const std::string compressed = latin1_bytes(text);
        // With this variable set, the run writes new expected files instead of comparing, and
        // skips the expansion check.
        if (std::getenv("ZELVANE_FREEZE_COMPRESS")) {
            std::ofstream(compress_data(c.frozen), std::ios::binary) << compressed;
            continue;
        }
        EXPECT_EQ(compressed, read_file_bytes(compress_data(c.frozen))) << c.input;
        EXPECT_TRUE(decompress_text(text));
        EXPECT_EQ(latin1_bytes(text), plain) << c.input;
    }
}

TEST_F(CompressTest, FrozenFormsExpandWithoutTheirBuild) {
    for (const char* name : {"prose_2k", "repetitive"}) {
        // Clears the patterns of any earlier build, so the expansion has to rebuild them from the
        // compressed string alone.
        pattern_indeX.Clear(false);
        TString text = latin1_text(read_file_bytes(compress_data((std::string(name) + ".cmp").c_str())));
        ASSERT_TRUE(decompress_text(text)) << name;
        EXPECT_EQ(latin1_bytes(text), read_file_bytes(compress_data((std::string(name) + ".txt").c_str())));
    }
}

struct TBadForm {
    const char16_t* text;
    // A fragment to search for in the reports, not necessarily the whole message.
    const char16_t* report;
};

TEST_F(CompressTest, ReaderRefusals) {
    // Header "1ABA" + P1MAX 3; patterns "ab" (id 1) and "cd" (id 2).
    const TBadForm cases[] = {
        {u"1ABA0", u"Invalid header in string: 1ABA0"},
        {u"1ABF3^", u"Invalid header in string: 1ABF3"},
        {u"1AB", u"Invalid header in string: 1AB"},
        {u"1ABA31a^1", u"Cannot read index in compressed string."},
        {u"1ABA30ab^1", u"Cannot read index in compressed string."},
        {u"1ABA3 ab^1", u"Cannot read index in compressed string."},
        {u"1ABA32ab2cd", u"Cannot read index in compressed string."},
        {u"1ABA32ab2cd^12z", u"Invalid ID# at pos=15 result=M"},
        {u"1ABA32ab2cd^123", u"Invalid ID# at pos=15 result=Y\nsize=2 id=3"},
        {u"1ABA32ab2cd^1^xy", u"has no end"},
        {u"1ABA32ab2cd^1^^2", u"Invalid ID# at pos=14 result=Y"},
    };
    for (const auto& c : cases) {
        // A fresh double for each case, so a report from an earlier case cannot satisfy this one.
        TScopedUiDouble local;
        TString text(c.text);
        EXPECT_FALSE(decompress_text(text)) << to_utf8(c.text);
        EXPECT_EQ(str(text), std::u16string(c.text)) << "the text is unchanged";
        EXPECT_TRUE(local->any_text_contains(c.report)) << to_utf8(c.text);
    }
    // After the index, 1 and 2 give "ab" and "cd", the marks enclose the literal "xy", and the
    // last 1 gives "ab" again.
    TString good(u"1ABA32ab2cd^12^xy^1");
    ASSERT_TRUE(decompress_text(good));
    EXPECT_EQ(str(good), u"abcdxyab");
}

TEST_F(CompressTest, ReportsNeverQuoteTheText) {
    TScopedUiDouble local;
    // The bad id z comes after the literal run, so the reader has already passed the secret words
    // when it reports the failure.
    TString text(u"1ABA32ab2cd^1^secret words^1z");
    EXPECT_FALSE(decompress_text(text));
    for (const auto& t : local->texts())
        EXPECT_EQ(t.find(u"secret"), std::u16string::npos);
}

TEST_F(CompressTest, IdCodes) {
    P1MAX = 40;
    // Each of the symbols left after the 40 one-symbol ids can lead a pair with MSG_CHAR_SIZE
    // second symbols. This makes P2MAX the last id that two symbols can express.
    P2MAX = (MSG_CHAR_SIZE - 1 - 40) * MSG_CHAR_SIZE + 40;
    infreq_methoD = 'A';
    for (int id : {1, 40, 41, 42, 128, 129, P2MAX}) {
        TString out;
        ASSERT_TRUE(compress_id(out, id)) << id;
        EXPECT_EQ(out.Length(), id <= 40 ? 1 : 2);
        int pos = 0;
        int back = 0;
        int run = 0;
        EXPECT_EQ(get_id(out, pos, back, run), 'Y');
        EXPECT_EQ(back, id);
        // Reading must consume the whole code, since the next id in a compressed text starts right
        // where this one ends.
        EXPECT_EQ(pos, out.Length());
    }
    TString out;
    EXPECT_FALSE(compress_id(out, P2MAX + 1));
    EXPECT_FALSE(compress_id(out, -1));
}

} // namespace
