/*
 * Checks the additive checksums over content and key, and the three-character headers that code
 * type and packing. In byte mode add_checksum appends three bytes to file_blocK and checksum_ok
 * takes them off again through block_leN; in character mode three digits in the base of the set go
 * onto the text. The block and the set chosen by setup_charset are global, so a test prepares both
 * before it calls. The key's own sum is added in, so a key with another sum fails the check.
 * Vectors from a file repeat both modes.
 */
#include "crypto/format/checksum.h"

#include <gtest/gtest.h>

#include <cstring>

#include "crypto/charset/character_sets.h"
#include "crypto/format/header.h"
#include "tests/crypto/engine_fixture.h"
#include "tests/support/text_printers.h"

namespace {

class ChecksumTest : public EngineTest {
protected:
    // Bytes run 7, 38, 69 and on, modulo 256. block_leN has to be set along with them, because the
    // checksum calls take the content length from it and not from an argument.
    void fill_block(int n) {
        for (int i = 0; i < n; ++i)
            file_blocK[i] = static_cast<unsigned char>(i * 31 + 7);
        block_leN = n;
    }
};

TEST_F(ChecksumTest, ByteChecksumBoundaries) {
    setup_charset(nullptr, 256);
    // The checksum adds three bytes, so 32763 of content makes 32766 in all. One byte more is
    // refused by the sums and by add_checksum alike, and the failed call leaves block_leN as it
    // was.
    EXPECT_TRUE(fit_checksum(32763));
    EXPECT_FALSE(fit_checksum(32764));
    TString key(u"Key-9");
    fill_block(32763);
    EXPECT_GE(get_byte_checksum(key), 0);
    fill_block(32764);
    EXPECT_EQ(get_byte_checksum(key), -1);
    EXPECT_EQ(get_checksum(), -1);
    EXPECT_FALSE(add_checksum(key));
    EXPECT_EQ(block_leN, 32764);
}

TEST_F(ChecksumTest, EmptyContentUnderTheEmptyKeyIsZero) {
    setup_charset(nullptr, 256);
    TString empty;
    block_leN = 0;
    // Filling with another value first shows that the three zeros were written and not just found
    // there.
    std::memset(file_blocK, 0xee, 3);
    EXPECT_EQ(get_checksum(), 0);
    ASSERT_TRUE(add_checksum(empty));
    EXPECT_EQ(block_leN, 3);
    EXPECT_EQ(file_blocK[0] | file_blocK[1] | file_blocK[2], 0);
}

TEST_F(ChecksumTest, ByteChecksumKnownAnswerAndCheck) {
    setup_charset(nullptr, 256);
    // Bytes 255 x 100 = 25,500; key "a^" = 10 + 86 = 96; sum 25,596 = 0x0063fc.
    std::memset(file_blocK, 255, 100);
    block_leN = 100;
    // Key characters count by their position in allowed_charS, where ^ is last at 86; in all_charS
    // it would be 91.
    TString key(u"a^");
    EXPECT_EQ(get_byte_checksum(key), 25596);
    ASSERT_TRUE(add_checksum(key));
    // The least significant byte comes first: 0xfc + 0x63 * 256 = 252 + 25,344 = 25,596.
    EXPECT_EQ(file_blocK[100], 0xfc);
    EXPECT_EQ(file_blocK[101], 0x63);
    EXPECT_EQ(file_blocK[102], 0x00);
    int stored = 0, computed = 0;
    EXPECT_TRUE(checksum_ok(stored, computed, key));
    EXPECT_EQ(stored, 25596);
    EXPECT_EQ(block_leN, 100);
    // The check that passed took the three bytes off block_leN, so they must be appended again
    // before the next one.
    ASSERT_TRUE(add_checksum(key));
    // In the key alphabet ] is 83 where ^ is 86, so the computed sum is 25,593 and misses the
    // stored one by 3.
    TString wrong(u"a]");
    EXPECT_FALSE(checksum_ok(stored, computed, wrong));
    EXPECT_EQ(stored, 25596);
    EXPECT_NE(computed, stored);
    // Two bytes are too few to hold the three-byte checksum, so this must fail before anything is
    // compared.
    block_leN = 2;
    EXPECT_FALSE(checksum_ok(stored, computed, key));
}

TEST_F(ChecksumTest, LargestContentSumsAllItsBytes) {
    setup_charset(nullptr, 256);
    fill_block(0);
    std::memset(file_blocK, 255, 32763); // 8,354,565
    block_leN = 32763;
    EXPECT_EQ(get_checksum(), 8354565);
    TString key(std::u16string(45, u'^').c_str()); // 45 * 86 = 3,870
    // The total of 8,358,435 stays below 16,777,215, the most that three bytes can hold.
    EXPECT_EQ(get_byte_checksum(key), 8354565 + 3870);
}

TEST_F(ChecksumTest, KeysOutsideTheSetFail) {
    setup_charset(nullptr, 256);
    fill_block(10);
    TString blank(u"a b");
    // Bytes and positions are never negative, so -1 cannot be mistaken for a sum.
    EXPECT_EQ(get_byte_checksum(blank), -1);
    EXPECT_FALSE(add_checksum(blank));
    setup_charset(all_charS, ALL_CHAR_SIZE);
    TString text(u"abc");
    EXPECT_EQ(get_char_checksum(text, blank), -1);
    EXPECT_FALSE(add_checksum(text, blank));
    EXPECT_EQ(str(text), u"abc");
}

TEST_F(ChecksumTest, CharacterChecksumRoundTripAndKnownAnswer) {
    setup_charset(all_charS, ALL_CHAR_SIZE);
    TString text(u"Hello~World"), key(u"k");
    // Positions: H43 e14 l21 l21 o24 ~93 W58 o24 r27 l21 d13 = 359; key k = 20; 379.
    EXPECT_EQ(get_checksum(text, false), 359);
    EXPECT_EQ(get_char_checksum(text, key), 379);
    ASSERT_TRUE(add_checksum(text, key));
    // 379 = 4 * 94 + 3: the digits 3, 4, 0, least significant first.
    EXPECT_EQ(str(text), u"Hello~World340");
    int stored = 0, computed = 0;
    // Success also strips the three digits, so the text is back to its plain form afterwards.
    EXPECT_TRUE(checksum_ok(stored, computed, text, key));
    EXPECT_EQ(str(text), u"Hello~World");
    EXPECT_EQ(stored, 379);
    EXPECT_EQ(computed, 379);
}

TEST_F(ChecksumTest, CutTextFailsAndHandsBackBothValues) {
    setup_charset(all_charS, ALL_CHAR_SIZE);
    TString text(u"abcdefgh"), key(u"k");
    ASSERT_TRUE(add_checksum(text, key));
    TString cut;
    // The full text ends in the digits y10, and cutting them leaves abcdefgh. Now fgh is read as
    // the checksum: 15 + 16 * 94 + 17 * 8,836 = 151,731, while abcde with key k sums to only 60 +
    // 20 = 80.
    cut.Set_string(text.Str_ptr(), text.Length() - 3);
    // Neither a sum nor the -1 of a failure can be -5, so the checks below show that both values
    // were set.
    int stored = -5, computed = -5;
    EXPECT_FALSE(checksum_ok(stored, computed, cut, key));
    EXPECT_GE(stored, 0);
    EXPECT_GE(computed, 0);
    EXPECT_NE(stored, computed);
    TString two(u"ab");
    EXPECT_FALSE(checksum_ok(stored, computed, two, key));
    TString outside(u"abc de");
    EXPECT_FALSE(checksum_ok(stored, computed, outside, key));
}

TEST_F(ChecksumTest, WithoutACharacterSetNothingPasses) {
    TString key(u"k"), text(u"abcdef");
    int stored = 0, computed = 0;
    // Three bytes are just enough for a checksum, so it is the missing set that fails the call and
    // not the length.
    block_leN = 3;
    EXPECT_FALSE(checksum_ok(stored, computed, key));
    EXPECT_TRUE(reported(u"setup_charset() was not called,\n   before checksum_ok()"));
    EXPECT_FALSE(checksum_ok(stored, computed, text, key));
    EXPECT_EQ(get_checksum(), -1);
    EXPECT_TRUE(reported(u"setup_charset() was not called,\n   before get_checksum()"));
    EXPECT_FALSE(add_checksum(key));
    EXPECT_TRUE(reported(u"setup_charset() was not called,\n   before add_checksum()"));
    EXPECT_EQ(get_checksum(key, true), 20); // the key's own sum needs no set
}

// ---------------------------------------------------------------- headers

TEST(HeaderTest, FileHeadersDecode) {
    struct Case {
        const char* h;
        bool ok;
        char type, packing;
        bool lower1, plus1, lower2, plus2;
    };
    // The characters are version, type and packing, and each letter carries two flags: moving on
    // to the next letter sets plus, and lower case sets lower. So 1bd is A moved to B and C moved
    // to D, both in lower case, with all four flags set. X fits no type and 2 no version.
    const Case cases[] = {
        {"1SU", true, 'S', 'U', false, false, false, false},  {"1su", true, 'S', 'U', true, false, true, false},
        {"1Tc", true, 'S', 'C', false, true, true, false},    {"1SV", true, 'S', 'U', false, false, false, true},
        {"0AC", true, 'A', 'C', false, false, false, false},  {"1bd", true, 'A', 'C', true, true, true, true},
        {"1XU", false, 'X', 'U', false, false, false, false}, {"2SU", false, 'S', 'U', false, false, false, false},
        {"1SD", true, 'S', 'C', false, false, false, true},
    };
    for (const auto& c : cases) {
        char type = 0, packing = 0;
        bool lower1 = false, plus1 = false, lower2 = false, plus2 = false;
        const auto* h = reinterpret_cast<const unsigned char*>(c.h);
        EXPECT_EQ(get_header(h, type, lower1, plus1, packing, lower2, plus2), c.ok) << c.h;
        // A refused header makes no promise about its outputs, so the letters in those rows are
        // not compared.
        if (!c.ok)
            continue;
        EXPECT_EQ(type, c.type) << c.h;
        EXPECT_EQ(packing, c.packing) << c.h;
        EXPECT_EQ(lower1, c.lower1) << c.h;
        EXPECT_EQ(plus1, c.plus1) << c.h;
        EXPECT_EQ(lower2, c.lower2) << c.h;
        EXPECT_EQ(plus2, c.plus2) << c.h;
    }
}

TEST(HeaderTest, WritersUseTheSameCoding) {
    unsigned char h[3];
    save_header(h, 'S', true, true, true, false);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h), 3), "1Tc");
    // A type passed in lower case is written as it stands.
    save_header(h, 's', false, false, true, false);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h), 3), "1su");
    save_header(h, 'A', false, false, false, false);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h), 3), "1AU");
    // False picks the second letter: U moves on to V for plus and is then put in lower case. True
    // with both flags off leaves C as it is.
    EXPECT_EQ(get_char_header('C', 'U', false, true, true), 'v');
    EXPECT_EQ(get_char_header('C', 'U', true, false, false), 'C');
    TString text(u"x");
    append_header(text, 'S', false, true, true);
    EXPECT_EQ(str(text), u"x1Sv");
}

TEST(HeaderTest, TextHeadersAreReadAndRemoved) {
    char type = 0, packing = 0;
    bool lower1 = false, lower2 = false, plus2 = false;
    // append_header writes at the end of a text, but reading takes the header from the front and
    // removes it, leaving the rest.
    TString text(u"1sdrest");
    ASSERT_TRUE(get_header(text, type, lower1, packing, lower2, plus2));
    EXPECT_EQ(type, 'S');
    EXPECT_TRUE(lower1);
    EXPECT_EQ(packing, 'C');
    EXPECT_TRUE(lower2);
    EXPECT_TRUE(plus2);
    EXPECT_EQ(str(text), u"rest");
    TString folder(u"1TU"); // the folder flag is taken back but not reported
    EXPECT_TRUE(get_header(folder, type, lower1, packing, lower2, plus2));
    EXPECT_EQ(type, 'S');
    // Version 0 passes in the byte form above but is refused in a text. The code 0x153 has that of
    // S, 0x53, as its low byte, so it would slip through if narrowed before the comparison. A
    // refused text keeps its characters.
    for (const auto* bad : {u"0SU", u"1S", u"1XU", u"1\u0153U"}) {
        TString t(bad);
        EXPECT_FALSE(get_header(t, type, lower1, packing, lower2, plus2)) << to_utf8(bad);
        EXPECT_EQ(str(t), std::u16string(bad));
    }
}

} // namespace

#include "tests/crypto/vector_file.h"

namespace {

TEST_F(ChecksumTest, KnownAnswerVectors) {
    const auto groups = read_vectors(data_file("checksum.vec"));
    ASSERT_GE(groups.size(), 10u);
    for (const auto& g : groups) {
        SCOPED_TRACE("group at line " + std::to_string(g.line));
        TString key(utf16(g.get("Key")).c_str());
        const std::string in = g.get("In");
        // An Error row turns the expectation round: add_checksum must fail, and the group then has
        // no output to compare.
        const bool fails = g.has("Error");
        if (g.get("Kind") == "byte") {
            setup_charset(nullptr, 256);
            std::vector<unsigned char> data;
            // "pattern:" is 8 characters long and the number after it is the length; the bytes run
            // 3, 10, 17 and on, modulo 256.
            if (in.rfind("pattern:", 0) == 0) {
                data.resize(std::stoul(in.substr(8)));
                for (size_t i = 0; i < data.size(); ++i)
                    data[i] = static_cast<unsigned char>((i * 7 + 3) & 255);
            } else {
                data = from_hex(in);
            }
            std::copy(data.begin(), data.end(), file_blocK);
            block_leN = static_cast<int>(data.size());
            ASSERT_EQ(add_checksum(key), !fails);
            if (fails)
                continue;
            EXPECT_EQ(to_hex(file_blocK + data.size(), 3), g.get("Out"));
            int stored = 0, computed = 0;
            EXPECT_TRUE(checksum_ok(stored, computed, key));
            EXPECT_EQ(block_leN, static_cast<int>(data.size()));
        } else {
            // Any Kind other than byte is taken as text under all_charS.
            setup_charset(all_charS, ALL_CHAR_SIZE);
            TString text(utf16(in).c_str());
            ASSERT_EQ(add_checksum(text, key), !fails);
            if (fails)
                continue;
            EXPECT_EQ(to_utf8(str(text)), g.get("Out"));
            int stored = 0, computed = 0;
            EXPECT_TRUE(checksum_ok(stored, computed, text, key));
            EXPECT_EQ(to_utf8(str(text)), in);
        }
    }
}

} // namespace
