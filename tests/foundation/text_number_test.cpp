/*
 * Checks how numbers become text and how typed text is read back as numbers. The formatters take
 * no format argument: they read process-wide settings for decimals, grouping, decimal symbol and
 * currency, so a test sets these first and then formats. The fixture puts the settings back after
 * each test, which keeps the tests independent of their order. Its helpers format into an empty
 * local buffer and return the result for comparison.
 */
#include "foundation/text/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "foundation/text/tstring.h"
#include "tests/support/text_printers.h"
#include "tests/support/ui_double.h"

namespace {

// Restores the process-wide settings a test changes.
class NumberText : public ::testing::Test {
protected:
    // The values are fixed here and not saved beforehand, so a test that changes a further setting
    // needs a line here too.
    void TearDown() override {
        DECIMALS = -1;
        GROUPING_SYMBOL = u',';
        GROUPING_SYMBOL_INT = 0;
        DECIMAL_SYMBOL = u'.';
        CURRENCY_SYMBOL = u"$";
    }
    static std::u16string text_of(long long v) {
        // The buffer must start as an empty text because append writes behind what is already
        // there.
        char16_t buffer[64] = u"";
        append(buffer, v);
        return buffer;
    }
    static std::u16string text_of(double x) {
        char16_t buffer[64] = u"";
        append(buffer, x);
        return buffer;
    }
};

TEST_F(NumberText, Integers) {
    struct Case {
        long long v;
        char16_t grouping;
        std::u16string text;
    };
    // The sign does not count as a digit, so -123 gets no separator. The smallest long long is
    // included because its positive counterpart does not fit the type.
    for (const auto& c :
         {Case{0, 0, u"0"}, Case{-7, 0, u"-7"}, Case{1234567, u',', u"1,234,567"}, Case{1234567, 0, u"1234567"},
          Case{-123, u',', u"-123"}, Case{-1234, u',', u"-1,234"}, Case{123456, u',', u"123,456"},
          Case{100, u'.', u"100"}, Case{std::numeric_limits<long long>::min(), u',', u"-9,223,372,036,854,775,808"}}) {
        GROUPING_SYMBOL_INT = c.grouping;
        EXPECT_EQ(text_of(c.v), c.text) << c.v;
    }
}

TEST_F(NumberText, IntegerAppendReturnsTheNewLength) {
    char16_t buffer[32] = u"n=";
    // The result counts the text that was there: two characters of "n=" plus two digits make 4.
    // str_copy starts over at the front, so it returns 2.
    EXPECT_EQ(append(buffer, 42), 4);
    EXPECT_EQ(std::u16string(buffer), u"n=42");
    EXPECT_EQ(str_copy(buffer, -5L), 2);
    EXPECT_EQ(std::u16string(buffer), u"-5");
}

TEST_F(NumberText, FloatingPointFollowsDecimalsAndGrouping) {
    struct Case {
        short decimals;
        double x;
        std::u16string text;
    };
    // A negative setting drops decimals that round to zero: at -1, 0.96 becomes "1", while at 1 it
    // stays "1.0". At -2 the decimals come both or not at all, as in "2.50" and "2". Halves round
    // away from zero. The sign is taken before rounding, so -0.04 gives "-0", but -0.0 gives "0".
    for (const auto& c : {Case{-1, 1234.5, u"1,234.5"}, Case{-1, 2.0, u"2"}, Case{-1, 0.04, u"0"},
                          Case{-1, 0.05, u"0.1"}, Case{-1, -0.04, u"-0"}, Case{-1, 1234567.25, u"1,234,567.3"},
                          Case{-1, -0.0, u"0"}, Case{-1, 0.96, u"1"}, Case{1, 0.96, u"1.0"}, Case{2, 2.5, u"2.50"},
                          Case{-2, 2.5, u"2.50"}, Case{-2, 2.001, u"2"}, Case{0, 2.5, u"3"}, Case{0, 1234.4, u"1234"},
                          Case{3, -1234.5678, u"-1,234.568"}, Case{18, 1.5, u"1.500000000000000000"}}) {
        DECIMALS = c.decimals;
        EXPECT_EQ(text_of(c.x), c.text) << c.decimals << " " << c.x;
    }
}

TEST_F(NumberText, FloatingPointSymbolsComeFromTheSettings) {
    GROUPING_SYMBOL = u'.';
    DECIMAL_SYMBOL = u',';
    EXPECT_EQ(text_of(1234567.25), u"1.234.567,3");
    // With no decimals the integer separator applies, so the blank replaces the dot set above.
    DECIMALS = 0;
    GROUPING_SYMBOL_INT = u' ';
    EXPECT_EQ(text_of(1234567.25), u"1 234 567");
}

TEST_F(NumberText, ValuesOutsideTheRangeWriteQuestionMarks) {
    for (const double x : {std::nan(""), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), 1e19, -1e300})
        EXPECT_EQ(text_of(x), u"???") << x;
    DECIMALS = 2;
    EXPECT_EQ(text_of(1e17), u"???"); // 1e17 * 100 passes 2^63
    // Scaling 1.0 by 10^19 passes 2^63, about 9.22e18, whereas 1.5 with 18 decimals still fits.
    DECIMALS = 19;
    EXPECT_EQ(text_of(1.0), u"???");
    TString s;
    s = std::nan("");
    EXPECT_EQ(str(s), u"???");
}

TEST_F(NumberText, TStringOperatorsUseTheFormatters) {
    GROUPING_SYMBOL_INT = u',';
    TString s;
    s << 1234567 << u' ' << 1234.5;
    EXPECT_EQ(str(s), u"1,234,567 1,234.5");
}

TEST_F(NumberText, RightAlignedFields) {
    TScopedUiDouble ui;
    char16_t field[32] = u"";
    copy_fieldR(field, 42, 5);
    EXPECT_EQ(std::u16string(field), u"   42");
    EXPECT_TRUE(ui->boxes.empty());

    // The field keeps its width and the number loses its last digit, so the report is what shows
    // that "4" is not the value.
    copy_fieldR(field, 42, 1);
    EXPECT_EQ(std::u16string(field), u"4");
    EXPECT_TRUE(ui->any_text_contains(u"String will not fit into field"));

    // Behind existing text; blanks that end the used part are room.
    char16_t line[32] = u"ab      ";
    // The width counts from the start of the buffer: xyz ends at column 6, which leaves one blank
    // after ab.
    append_fieldR(line, u"xyz", 6);
    EXPECT_EQ(std::u16string(line), u"ab xyz");
    char16_t shorter[32] = u"ab";
    append_fieldR(shorter, 7, 4);
    EXPECT_EQ(std::u16string(shorter), u"ab 7");

    copy_fieldR(field, 2.5);
    EXPECT_EQ(std::u16string(field), u"              2.5");

    char16_t narrow[8] = u"abc"; // a negative width never writes before the buffer
    append_fieldR(narrow, u"", -3);
    EXPECT_EQ(std::u16string(narrow), u"");
}

TEST_F(NumberText, PowerAndReaders) {
    EXPECT_EQ(power(10, 3), 1000);
    // An exponent of zero or below gives 1, so no fraction arises.
    EXPECT_EQ(power(7, 0), 1);
    EXPECT_EQ(power(7, -2), 1);
    EXPECT_EQ(power(-2, 3), -8);

    struct Case {
        const char16_t* text;
        int value;
    };
    // GetInt cuts decimals towards zero and holds the result within plus or minus 9999999.
    // Exponents are understood, so "9E9" reaches that limit instead of stopping at 9.
    for (const auto& c : {Case{u"12345678", 9999999}, Case{u"12.9", 12}, Case{u"-12.9", -12}, Case{u"", 0},
                          Case{u"9E9", 9999999}, Case{u"-9E9", -9999999}})
        EXPECT_EQ(TString(c.text).GetInt(), c.value) << to_utf8(c.text);
    EXPECT_EQ(TString().GetInt(), 0);
    EXPECT_DOUBLE_EQ(TString(u"$3.75").Get_num(), 3.75);
    EXPECT_DOUBLE_EQ(TString().Get_num(), 0);
}

TEST_F(NumberText, DecimalSymbols) {
    EXPECT_TRUE(is_decimal_symbol(u'.'));
    EXPECT_FALSE(is_decimal_symbol(u','));
    EXPECT_FALSE(has_decimal_symbol(u"1,5"));
    DECIMAL_SYMBOL = u',';
    EXPECT_TRUE(is_decimal_symbol(u','));
    EXPECT_TRUE(has_decimal_symbol(u"1,5"));
}

TEST_F(NumberText, TypedNumbersAndAmounts) {
    struct Case {
        const char16_t* text;
        bool valid;
    };
    // Blanks may stand around the number and after its sign, and an empty text passes. Reading
    // stops at a carriage return, so the x behind it does not count.
    for (const auto& c : {Case{u"- 12.5", true}, Case{u"", true}, Case{u"1.2.3", false}, Case{u"+-1", false},
                          Case{u"12a", false}, Case{u"12\rx", true}, Case{u"\t3 ", true}})
        EXPECT_EQ(valid_float(c.text), c.valid) << to_utf8(c.text);

    // Trailing words are accepted when the currency symbol leads, so "$12 USD" passes and "12 USD"
    // does not. A symbol without digits is no amount.
    for (const auto& c : {Case{u"$ 1,234.50", true}, Case{u"$12 USD", true}, Case{u"12 USD", false}, Case{u"", true},
                          Case{u"12", true}, Case{u"$", false}})
        EXPECT_EQ(isamount(c.text), c.valid) << to_utf8(c.text);
    CURRENCY_SYMBOL = u"";
    EXPECT_TRUE(isamount(u"12 USD"));
}

} // namespace
