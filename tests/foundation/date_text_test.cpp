/*
 * Checks how a date number becomes text: the display form, the compact form, the named formats,
 * and the calls that correct a date before they write it. The order of the parts comes from
 * show_date_formaT when it holds a letter and otherwise from the locale's date pattern, so tests
 * change one of these and format again. Where a text starts with >, that mark shows whether the
 * call appends or replaces.
 */
#include "foundation/dates/date_text.h"

#include <gtest/gtest.h>

#include "foundation/dates/tymd.h"
#include "foundation/text/tstring.h"
#include "tests/foundation/date_test_support.h"
#include "tests/support/text_printers.h"

namespace {

using DateText = FixedDateWorld;

// Formats into a new text each time, so a result can be compared whole. The defaults give the
// plain form, with a four-digit year and no dot after the month.
std::u16string display(const TYmd& t, bool with_year = true, bool keep_dot = false, bool two_digit = false) {
    TString text;
    t.Append_date(text, with_year, keep_dot, two_digit);
    return str(text);
}

TEST_F(DateText, DisplayFormInAnEnglishLocale) {
    EXPECT_TRUE(is_english());
    EXPECT_FALSE(is_french());
    EXPECT_EQ(display(TYmd(20240105)), u"Jan 5, 2024");
    // The locale's short name is Sep, yet the display form writes four letters.
    EXPECT_EQ(display(TYmd(20240905)), u"Sept 5, 2024");
    EXPECT_EQ(display(TYmd(20240105), true, true), u"Jan. 5, 2024");
    EXPECT_EQ(display(TYmd(20240105), true, false, true), u"Jan 5, '24");
    // The short year is the year modulo 100 without padding, so 2005 leaves a single 5.
    EXPECT_EQ(display(TYmd(20050105), true, false, true), u"Jan 5, '5");
    EXPECT_EQ(display(TYmd(20240105), false), u"Jan 5");
    EXPECT_EQ(display(TYmd(105)), u"Jan 5"); // no year to write
    EXPECT_EQ(display(TYmd(20240000)), u"2024");
    // Built from a full date and then stripped of its day, which leaves a month and a year.
    TYmd month_of_year(20240101);
    month_of_year.day = 0;
    EXPECT_EQ(display(month_of_year, false), u"Jan 2024"); // the year whatever with_year says
    TYmd unknown(20240101);
    // Year, month and day still hold 1 January 2024, so the marker in date takes precedence over
    // them.
    unknown.date = NO_DATE_KNOWN;
    EXPECT_EQ(display(unknown), u"No Date");

    // A letter here overrides the month-first locale; the blank set afterwards gives the choice
    // back to the locale.
    show_date_formaT = 'D';
    EXPECT_EQ(display(TYmd(20240105)), u"5 Jan 2024");
    show_date_formaT = ' ';
    use_locale(english_locale("%d/%m/%Y"));
    EXPECT_EQ(display(TYmd(20240105)), u"5 Jan 2024");
    // %D is shorthand for %m/%d/%y, so it means month first in spite of its letter.
    use_locale(english_locale("%D"));
    EXPECT_EQ(display(TYmd(20240105)), u"Jan 5, 2024");
    // The year in front does not matter: the month still comes before the day. In the next pattern
    // %e counts as a day just as %d does.
    use_locale(english_locale("%Y-%m-%d"));
    EXPECT_FALSE(locale_day_first());
    use_locale(english_locale("%e.%m.%Y"));
    EXPECT_TRUE(locale_day_first());
}

TEST_F(DateText, DisplayFormInAFrenchLocale) {
    use_locale(french_locale());
    EXPECT_FALSE(is_english());
    EXPECT_TRUE(is_french());
    // month_namE is indexed from 1, so entry 2 is February.
    EXPECT_EQ(std::u16string(month_namE[2]), u"févr.");
    // The dot of janv. is dropped unless keep_dot is set. The comma stays although the day comes
    // first, unlike the English 5 Jan 2024.
    EXPECT_EQ(display(TYmd(20240105)), u"5 janv, 2024");
    EXPECT_EQ(display(TYmd(20240105), true, true), u"5 janv., 2024");
    show_date_formaT = 'M';
    EXPECT_EQ(display(TYmd(20240805)), u"août 5, 2024");
}

// Of the 26 letters put in, the first 20 remain, a to t.
TEST_F(DateText, MonthNamesAreCutToTwentyCharacters) {
    auto locale = french_locale();
    locale.short_month[0] = u"abcdefghijklmnopqrstuvwxyz";
    use_locale(locale);
    EXPECT_EQ(std::u16string(month_namE[1]), u"abcdefghijklmnopqrst");
}

TEST_F(DateText, CompactForm) {
    struct Case {
        int32_t date;
        // The first flag shortens the year, so 2005 becomes 5; the second limits the month to
        // three letters, so Sept becomes Sep.
        bool two, three;
        std::u16string want;
    };
    const Case cases[] = {
        {20240105, false, false, u"5Jan2024"},  {20240105, true, true, u"5Jan24"},
        {20240905, false, false, u"5Sept2024"}, {20240905, true, true, u"5Sep24"},
        {20050105, true, false, u"5Jan5"},
    };
    for (const Case& c : cases) {
        TString text(u">");
        dmy_date(text, c.date, c.two, c.three);
        EXPECT_EQ(str(text), u">" + c.want) << c.date;
    }
}

TEST_F(DateText, NamedFormats) {
    struct Case {
        int32_t date;
        const char16_t* format;
        bool known;
        std::u16string want;
    };
    // 1Q and 2Q go one and two quarters forward from 1 January and then a day back, to 31 March
    // and 30 June. For 1988 the weekday becomes a question mark while the rest of the date is
    // still written.
    const Case cases[] = {
        {20240105, u"", true, u"Jan 5, 2024"},
        {20240105, u"DMY", true, u"5Jan2024"},
        {20240105, u"DMY2", true, u"5Jan24"},
        {20240105, u"M-D-Y", true, u"Jan. 5, 2024"},
        {20240105, u"D-M-Y", true, u"5 Jan. 2024"},
        {20240105, u"MM-D-Y", true, u"January 5, 2024"},
        {20240105, u"D-MM-Y", true, u"5 January 2024"},
        {20240105, u"WMDY", true, u"Fri, Jan. 5, 2024"},
        {19880105, u"WMDY", true, u"?, Jan. 5, 1988"},
        {20240105, u"WDMY", true, u"Fri 5 Jan. 2024"},
        {20240105, u"MD", true, u"Jan. 5"},
        {20240105, u"M", true, u"Jan."},
        {20240105, u"MM", true, u"January"},
        {20240105, u"mmddyyyy", true, u"01/05/2024"},
        {20240105, u"DDMMYYYY", true, u"05/01/2024"},
        {20240105, u"YYYYMMDD", true, u"20240105"},
        {20240105, u"yyyy-mm-dd", true, u"2024-01-05"},
        {20240105, u"YYYY", true, u"2024"},
        {20240105, u"default", true, u"Jan. 5, 2024"},
        {20240105, u"Gregorian", true, u"Jan. 5, 2024"},
        {20240101, u"1Q", true, u"Mar 31, 2024"},
        {20240101, u"2q", true, u"June 30, 2024"},
        {20240331, u"-1Q", true, u"Jan 1, 2024"}, // back a quarter, then a day forward
        {0, u"YYYY", true, u"???"},
        {-5, u"nonsense", true, u"???"},
        {20240105, u"XYZ", false, u""},
        {20240105, u"YYYYY", false, u""},
    };
    for (const Case& c : cases) {
        TString text(u">");
        // Made anew for each row, since the call rewrites the format word in place.
        TString format(c.format);
        EXPECT_EQ(append_date(text, c.date, format), c.known) << to_utf8(c.format);
        EXPECT_EQ(str(text), u">" + c.want) << to_utf8(c.format);
    }
}

TEST_F(DateText, FormatWordIsUpperCasedInPlace) {
    TString text;
    TString format(u"yyyy-mm-dd");
    EXPECT_TRUE(append_date(text, 20240105, format));
    EXPECT_EQ(str(format), u"YYYY-MM-DD");
    // This word is replaced by the format chosen for the locale, so switching to a day-first
    // pattern before the call turns it into D-M-Y.
    TString word(u"default");
    use_locale(english_locale("%d/%m/%Y"));
    text = u"";
    EXPECT_TRUE(append_date(text, 20240105, word));
    EXPECT_EQ(str(word), u"D-M-Y");
    EXPECT_EQ(str(text), u"5 Jan. 2024");
    text = u"";
    EXPECT_TRUE(append_date(text, 20240105, "dmy"));
    EXPECT_EQ(str(text), u"5Jan2024");
}

// The caller's date is corrected along with the text. 0 becomes today's date when allow_zero is
// set, and 20230230, a day February lacks, falls back to the first of the month. Negative dates
// and NO_DATE_KNOWN come back unchanged.
TEST_F(DateText, AppendDateNormalisesAndWritesBack) {
    struct Case {
        int32_t date;
        bool allow_zero;
        std::u16string want;
        int32_t after;
    };
    const Case cases[] = {
        {0, false, u"???", 0},
        {-3, false, u"???", -3},
        {0, true, u"Mar 10, 2026", 20260310},
        {20230230, false, u"Feb 1, 2023", 20230201},
        {NO_DATE_KNOWN, false, u"No Date", NO_DATE_KNOWN}, // stays "not known"
        {NO_DATE_KNOWN, true, u"No Date", NO_DATE_KNOWN},
    };
    for (const Case& c : cases) {
        int32_t date = c.date;
        TString text(u">");
        append_date(text, date, true, c.allow_zero, false, false);
        EXPECT_EQ(str(text), u">" + c.want) << c.date;
        EXPECT_EQ(date, c.after) << c.date;

        // The call above may have changed date, so it is loaded again. set_date replaces the text,
        // so the > is gone from the expected result.
        date = c.date;
        set_date(text, date, true, c.allow_zero);
        EXPECT_EQ(str(text), c.want) << c.date;
    }
    TString today;
    append_today(today);
    EXPECT_EQ(str(today), u"Mar 10, 2026");
}

} // namespace
