/*
 * Pins the conversion between numbers and hexadecimal text. Writers add lower-case digits to a
 * TString, and readers take digits from one and advance the caller's position. Bad input raises no
 * error but gives a fixed value, so the exact results matter.
 */
#include "foundation/text/hex.h"

#include <gtest/gtest.h>

#include "foundation/text/tstring.h"
#include "tests/support/text_printers.h"

namespace {

TEST(TextHex, DigitValues) {
    EXPECT_EQ(char_hex('B', false), 63);
    EXPECT_EQ(char_hex('B', true), 11);
    EXPECT_EQ(char_hex('b', false), 11);
    EXPECT_EQ(char_hex('7', false), 7);
    EXPECT_EQ(char_hex('g', true), 63);
    EXPECT_TRUE(is_hex('F'));
    EXPECT_TRUE(is_hex('a'));
    EXPECT_FALSE(is_hex('G'));
    EXPECT_EQ(hex_char(0), '0');
    EXPECT_EQ(hex_char(15), 'f');
    EXPECT_EQ(hex_char(16), '?');
}

TEST(TextHex, Writers) {
    TString s;
    append_hex(s, 0xAB);
    append_hexw(s, 0x00E9);
    EXPECT_EQ(str(s), u"ab00e9");
    TString over;
    // The lead digit is not masked: 0x1FFFF >> 12 is 31, past 15, so it becomes '?'.
    append_hexw(over, 0x1FFFF);
    EXPECT_EQ(str(over), u"?fff");

    TString xy(u"xy");
    insert_hex(xy, 0xAB, 1);
    EXPECT_EQ(str(xy), u"xaby");

    struct Case {
        long long v;
        std::u16string text;
    };
    // Whole bytes are written, so 256 needs four digits, and -1 shows all eight bytes.
    for (const auto& c : {Case{0, u"00"}, Case{255, u"ff"}, Case{256, u"0100"}, Case{0xFFFFFFFFFFLL, u"ffffffffff"},
                          Case{-1, u"ffffffffffffffff"}}) {
        TString t(u"=");
        append_hex_int(t, c.v);
        EXPECT_EQ(str(t), u"=" + c.text) << c.v;
    }
}

TEST(TextHex, ReadersMoveOnlyOnSuccess) {
    struct Case {
        const char16_t* text;
        int start;
        bool four;
        int value;
        int pos;
    };
    // On success pos rests on the last digit read, not behind it. A bad first digit gives 49 and a
    // bad second one 50, but "31" also reads as 49, so an unmoved pos is what tells failure.
    for (const auto& c : {Case{u"4F", 0, false, 79, 1}, Case{u"G1", 0, false, 49, 0}, Case{u"1G", 0, false, 50, 0},
                          Case{u"x4f", 1, false, 79, 2}, Case{u"4", 0, false, 50, 0}, Case{u"4f", 2, false, 49, 2},
                          Case{u"4f", -1, false, 49, -1}, Case{u"00e9", 0, true, 233, 3},
                          Case{u"00E9", 0, true, 233, 3}, Case{u"00e", 0, true, 63, 0}, Case{u"0x00", 0, true, 63, 0},
                          // only the low 8 bits of a character are read
                          Case{u"\u0141\u0130", 0, false, 0xA0, 1}}) {
        TString s(c.text);
        int pos = c.start;
        EXPECT_EQ(c.four ? str_hex4(s, pos) : str_hex2(s, pos), c.value) << to_utf8(c.text);
        EXPECT_EQ(pos, c.pos) << to_utf8(c.text);
    }
}

} // namespace
