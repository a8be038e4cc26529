/*
 * Pins the stored form of three number codes: one or two bytes, one or two nibbles, one or two
 * text characters. Writers are compared with literal bytes or characters. The byte and nibble
 * readers get a TDiskFile that was never opened and take their input from the global memory block,
 * which load_block fills first. The text code depends on global limits too, so set_text_code_range
 * must run before its compress and decompress.
 */
#include "crypto/pubkey/codecs/number_codecs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/state/engine_state.h"
#include "foundation/files/disk_file.h"
#include "foundation/text/tstring.h"
#include "tests/crypto/pubkey_fixture.h"
#include "tests/crypto/vector_file.h"
#include "tests/support/text_printers.h"

namespace {

using CodecTest = PubkeyTest;

// Length and position are reset together, so reading starts at the first byte and ends after the
// last one given. An empty vector leaves nothing to read, which the readers answer with 'F'.
void load_block(const std::vector<unsigned char>& bytes) {
    std::copy(bytes.begin(), bytes.end(), file_blocK);
    block_leN = static_cast<int>(bytes.size());
    block_poS = 0;
}

TEST_F(CodecTest, ByteCodeWritesOneOrTwoBytes) {
    struct Case {
        int v, m;
        const char* hex;
    };
    // Values to 238 take one byte. Above that the first byte is 239 + (v - 239) / 256 and the
    // second the remainder: 4092 - 239 = 3853 = 15 * 256 + 13 gives fe 0d. A negative value has m
    // added first, so -1 with 4093 is written as 4092.
    for (const Case& c : {Case{0, 0, "00"}, Case{238, 0, "ee"}, Case{239, 0, "ef00"}, Case{4092, 0, "fe0d"},
                          Case{4334, 0, "feff"}, Case{-1, 4093, "fe0d"}, Case{-1, 3, "02"}}) {
        unsigned char buf[2] = {0, 0};
        int len = 0;
        ASSERT_TRUE(compress(buf, len, c.v, c.m)) << c.v;
        EXPECT_EQ(to_hex(buf, static_cast<size_t>(len)), c.hex) << c.v;
    }
    unsigned char buf[2] = {0x11, 0x11};
    int len = 7;
    // 4335 would need ff as its first byte, which the reader takes as the end mark. -4094 is still
    // negative after adding 4093. A refusal must leave buffer and length untouched.
    EXPECT_FALSE(compress(buf, len, 4335, 0));
    EXPECT_FALSE(compress(buf, len, -4094, 4093));
    EXPECT_EQ(len, 7);
    EXPECT_EQ(buf[0], 0x11);
}

TEST_F(CodecTest, ByteCodeReadsBalancedAndReportsTheEnd) {
    struct Case {
        const char* hex;
        int m;
        char result;
        int v;
    };
    TDiskFile none;
    // A negative m asks for balanced values: f60f is 2046 and stays, f610 is 2047 and becomes 2047
    // - 4093 = -2046. 'P' reports the end mark, 'F' input that ran out, even between the two bytes
    // of a value.
    for (const Case& c : {Case{"fe0d", -4093, 'Y', -1}, Case{"fe0d", 4093, 'Y', 4092}, Case{"f60f", -4093, 'Y', 2046},
                          Case{"f610", -4093, 'Y', -2046}, Case{"02", -3, 'Y', -1}, Case{"01", -3, 'Y', 1},
                          Case{"ff", -3, 'P', 255}, Case{"ef", 0, 'F', -9}, Case{"", 0, 'F', -9}}) {
        load_block(from_hex(c.hex));
        int v = -9;
        EXPECT_EQ(decompress(none, v, c.m), c.result) << c.hex;
        if (c.result != 'F') {
            EXPECT_EQ(v, c.v) << c.hex;
        }
    }
    load_block(from_hex("0712"));
    int v = 0;
    EXPECT_EQ(at_end(none), 'Y');
    decompress(none, v, 0);
    decompress(none, v, 0);
    EXPECT_EQ(at_end(none), 'L');
}

TEST_F(CodecTest, NibbleCodeSharesBytesLowHalfFirst) {
    // The 0xEE filling shows that old bits are replaced, not merged. pos counts nibbles, not
    // bytes.
    unsigned char buf[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    int pos = 0;
    ASSERT_TRUE(compress(buf, pos, 5));
    ASSERT_TRUE(compress(buf, pos, 20));
    ASSERT_TRUE(save_nibble(buf, pos, NIBBLE_CODE_END));
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(to_hex(buf, 2), "a5fa");

    struct Case {
        int v;
        std::vector<int> nibbles;
    };
    // From 10 up the first nibble is 10 + (v - 10) / 16: 89 - 10 = 79 = 4 * 16 + 15 gives 14, 15.
    // 90 would start with 15, the end mark, and is refused below.
    for (const Case& c : {Case{9, {9}}, Case{10, {10, 0}}, Case{89, {14, 15}}, Case{26, {11, 0}}}) {
        unsigned char b[2] = {0, 0};
        int p = 0;
        ASSERT_TRUE(compress(b, p, c.v));
        ASSERT_EQ(p, static_cast<int>(c.nibbles.size())) << c.v;
        for (int k = 0; k < p; ++k)
            EXPECT_EQ(k % 2 ? b[k / 2] >> 4 : b[k / 2] & 15, c.nibbles[static_cast<size_t>(k)]) << c.v;
    }
    int p = 0;
    EXPECT_FALSE(compress(buf, p, 90));
    EXPECT_FALSE(compress(buf, p, -1));
    EXPECT_EQ(p, 0);
}

TEST_F(CodecTest, NibbleReaderDropsTheHalfAfterTheEnd) {
    TDiskFile none;
    load_block(from_hex("a5fa03"));
    prepare_nibble();
    int v = 0;
    EXPECT_EQ(decompress(none, v), 'Y');
    EXPECT_EQ(v, 5);
    EXPECT_EQ(decompress(none, v), 'Y');
    EXPECT_EQ(v, 20);
    EXPECT_EQ(decompress(none, v), 'P');
    prepare_nibble(); // the next list starts with a new byte
    EXPECT_EQ(decompress(none, v), 'Y');
    EXPECT_EQ(v, 3);
    EXPECT_EQ(decompress(none, v), 'Y');
    EXPECT_EQ(v, 0);
    EXPECT_EQ(decompress(none, v), 'F');
    load_block(from_hex("b3"));
    prepare_nibble();
    EXPECT_EQ(decompress(none, v), 'Y');
    EXPECT_EQ(v, 3);
    EXPECT_EQ(decompress(none, v), 'F'); // a two-nibble value cut after its first nibble
}

// Both limits fit 88 characters: 41 single codes plus 47 * 88 pairs reach 4176. The larger modulus
// needs more pairs, so 39 single codes plus 49 * 88 reach 4350.
TEST_F(CodecTest, TextCodeRangesFollowTheModulus) {
    set_text_code_range(4093);
    EXPECT_EQ(P1MAX, 40);
    EXPECT_EQ(P2MAX, 4176);
    set_text_code_range(-4283);
    EXPECT_EQ(P1MAX, 38);
    EXPECT_EQ(P2MAX, 4350);
}

TEST_F(CodecTest, TextCodeKnownAnswers) {
    set_text_code_range(4093);
    struct Case {
        int v, m;
        const char16_t* text;
    };
    for (const Case& c : {Case{0, 0, u"0"}, Case{40, 0, u"E"}, Case{41, 0, u"F0"}, Case{4092, 0, u"\\3"},
                          Case{-1, 4093, u"\\3"}, Case{4176, 0, u"\\\\"}}) {
        TString s(u"x");
        ASSERT_TRUE(compress(s, c.v, c.m)) << c.v;
        EXPECT_EQ(str(s), std::u16string(u"x") + c.text) << c.v;
    }
    TString s(u"x");
    EXPECT_FALSE(compress(s, 4177, 0));
    EXPECT_EQ(str(s), u"x");

    struct Read {
        const char16_t* text;
        int m;
        char result;
        int v, pos;
    };
    // pos also moves past the character that stopped the reading. v is compared only after 'Y' and
    // for the lone "=", which leaves -1.
    for (const Read& r :
         {Read{u"\\3", -4093, 'Y', -1, 2}, Read{u"\\3", 4093, 'Y', 4092, 2}, Read{u"~", 0, 'P', 0, 1},
          Read{u"=", 0, 'E', -1, 1}, Read{u"F", 0, 'F', 0, 1}, Read{u"F=", 0, 'E', 0, 2}, Read{u"", 0, 'F', 0, 0}}) {
        TString t(r.text);
        int pos = 0, v = 0;
        EXPECT_EQ(decompress(t, pos, v, r.m), r.result) << to_utf8(r.text);
        EXPECT_EQ(pos, r.pos) << to_utf8(r.text);
        if (r.result == 'Y' || r.v == -1) {
            EXPECT_EQ(v, r.v) << to_utf8(r.text);
        }
    }
}

TEST_F(CodecTest, MemoryBlockNeverGrowsPastItsEnd) {
    // With one byte free, a two-byte write is refused whole rather than cut, while a single byte
    // may fill the block exactly.
    block_leN = FILE_BLOCK_CAPACITY - 1;
    const unsigned char two[2] = {1, 2};
    EXPECT_FALSE(put_block(nullptr, two, 2));
    EXPECT_EQ(block_leN, FILE_BLOCK_CAPACITY - 1);
    EXPECT_TRUE(put_block(nullptr, two, 1));
    EXPECT_EQ(block_leN, FILE_BLOCK_CAPACITY);
    const int list[] = {4, 7, 7};
    EXPECT_EQ(in_list(list, 7, 3), 1);
    EXPECT_EQ(in_list(list, 5, 3), -1);
}

} // namespace
