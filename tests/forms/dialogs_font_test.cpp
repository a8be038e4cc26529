/*
 * Checks how a font is built from a point size, pitch, style number and resolution, and how a font
 * name is looked up among the installed families. The name tests take whichever family the screen
 * lists first and change its letter case. They therefore do not depend on a certain font being
 * there.
 */
#include "tests/forms/forms_fixture.h"

#include "forms/dialogs/fonts.h"
#include "foundation/text/char_utils.h"

namespace {

class TFontTest : public TFormsTest {
protected:
    // An installed family with its letter case turned around.
    static String installed_in_other_case(String& real) {
        const std::vector<String> fonts = Screen->Fonts();
        EXPECT_FALSE(fonts.empty());
        // Stays empty when nothing is installed, which the callers check before they use the name.
        real = fonts.empty() ? String() : fonts.front();
        String other = real;
        for (char16_t& c : other)
            c = isupper(c) ? tolower(c) : toupper(c);
        return other;
    }
};

// The numbers 0 to 3 each pick one style, -1 keeps what a new font has, and the others tried here
// give none.
TEST_F(TFontTest, GetFontGivesOneStyleOrNone) {
    const TFontStyles default_style = TFont().Style();
    const struct {
        int style;
        TFontStyles expected;
    } cases[] = {{-1, default_style}, {0, fsBold}, {1, fsItalic}, {2, fsUnderline},
                 {3, fsStrikeOut},    {4, 0},      {7, 0},        {-2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        std::unique_ptr<TFont> font = get_font(10, fpDefault, nullptr, c.style, 0);
        EXPECT_EQ(font->Style(), c.expected);
    }
}

TEST_F(TFontTest, GetFontConvertsThePointSizeAtTheGivenResolution) {
    std::unique_ptr<TFont> font = get_font(12, fpFixed, u"DejaVu Sans Mono", 0, 120);
    EXPECT_EQ(font->Name(), u"DejaVu Sans Mono");
    EXPECT_EQ(font->PixelsPerInch(), 120);
    // 12 points at 120 pixels per inch are 12 x 120 / 72 = 20 pixels; the minus sign marks a
    // character height rather than a cell height. At 96 the same size gives 16.
    EXPECT_EQ(font->Height(), -20);
    EXPECT_EQ(font->Size(), 12);
    EXPECT_EQ(font->Pitch(), fpFixed);
    EXPECT_EQ(font->Charset(), 1);

    // No resolution given: the font's own (96), and its own name.
    std::unique_ptr<TFont> plain = get_font(12, fpVariable, nullptr, -1, 0);
    EXPECT_EQ(plain->PixelsPerInch(), TFont().PixelsPerInch());
    EXPECT_EQ(plain->Height(), -16);
    EXPECT_EQ(plain->Name(), TFont().Name());
    EXPECT_EQ(plain->Pitch(), fpVariable);
}

TEST_F(TFontTest, InstalledNamesAreFoundWhateverTheirCaseAndSpelledAsInstalled) {
    String real;
    const String other = installed_in_other_case(real);
    ASSERT_FALSE(real.empty());
    EXPECT_EQ(get_ok_font_name(other.c_str()), real);
    EXPECT_EQ(get_ok_font_name(u"No Such Font At All"), u"");
    EXPECT_EQ(get_ok_font_name(nullptr), u"");
    EXPECT_EQ(get_font_name(other.c_str()), real);
    // The tables hold only their end markers: nothing stands in for a missing font.
    EXPECT_EQ(get_font_name(u"No Such Font At All"), u"");
}

TEST_F(TFontTest, AMissingFontIsReplacedByItsInstalledStandIn) {
    String real;
    const String other = installed_in_other_case(real);
    ASSERT_FALSE(real.empty());
    const char16_t* const missing[] = {u"Lost Face", u"Gone Face", u"*"};
    const char16_t* const replace[] = {other.c_str(), u"Not Installed Either", u"*"};
    missing_fonT = missing;
    replace_fonT = replace;
    EXPECT_EQ(get_font_name(u"lost face"), real);
    EXPECT_EQ(get_font_name(u"Gone Face"), u"");
    EXPECT_EQ(get_font_name(u"Other Face"), u"");
}

} // namespace
