/*
 * Drives the date reader with typed texts under a clock fixed at 10 March 2026, and checks the
 * number it returns, the text it leaves behind and the message boxes it opens. The fixture lends
 * the reader an order letter through a global pointer and installs hooks that count saves, so a
 * switch of the order shows as a changed letter plus a count. Two tables run through one helper
 * that clears the state carried between parses, while the test of the exchanged numbers depends on
 * that state. The last tests call the month, day, weekday, separator and year helpers directly.
 */
#include "foundation/dates/date_parse.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/dates/tymd.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/program_hooks.h"
#include "tests/foundation/date_test_support.h"
#include "tests/support/text_printers.h"
#include "tests/support/ui_double.h"

namespace {

// Counts through a pointer into the fixture, because the object itself is handed over to
// set_program_hooks and the test keeps no handle on it. The int has to outlive the installed
// hooks.
class CountingHooks : public TProgramHooks {
public:
    explicit CountingHooks(int* saves) : saves_(saves) {}
    void save_perm() override { ++*saves_; }

private:
    int* saves_;
};

// A typed text, the order setting it is read with (0: none) and what it gives.
struct TTypedCase {
    const char16_t* typed;
    char order;
    bool no_year_ok, no_day_ok;
    // Year * 10000 + month * 100 + day, with 0 for a part that was not given: 105 is 5 January
    // without a year, 20240000 a year alone. Plain 0 means the text was refused.
    int32_t want;
    std::u16string shown;
};

class DateParse : public FixedDateWorld {
protected:
    // The base set-up leaves DATE_formatP null, so order_ has no effect until a test calls
    // set_order.
    void SetUp() override {
        FixedDateWorld::SetUp();
        (void)set_program_hooks(std::make_unique<CountingHooks>(&saves_));
    }
    void TearDown() override {
        // The hooks count into this fixture: they go before it does.
        (void)set_program_hooks(nullptr);
        // The base then clears DATE_formatP, which may still point at order_ in this fixture.
        FixedDateWorld::TearDown();
    }
    // Passes the address of order_, not a copy, so a switch made during a parse can be read back
    // from order_ afterwards.
    void set_order(char order) {
        order_ = order;
        DATE_formatP = &order_;
    }
    // Each call starts with a new TYmd, so what carries over from one parse to the next lives in
    // globals such as prev_daY. The text goes in by reference because the reader rewrites it.
    int32_t parse(TString& text, bool no_year_ok = false, bool no_day_ok = false) {
        TYmd t(0);
        return t.Get_date(text, no_year_ok, no_day_ok);
    }
    // Reads the case's text in a fresh state; the box's text is checked for a date read,
    // and for a refused one too when asked.
    void read_typed(const TTypedCase& c, bool check_refused_text) {
        // Order 0 becomes a null pointer, not a pointer to a zero letter. The cases that use it
        // all contain letters, since a date of numbers alone would open a box in that state.
        if (c.order)
            set_order(c.order);
        else
            DATE_formatP = nullptr;
        // A day and month left by an earlier numeric case could make a later named date look like
        // the same date with its parts exchanged, and the reader would ask about switching.
        prev_daY = prev_montH = 0;
        TString text(c.typed);
        EXPECT_EQ(parse(text, c.no_year_ok, c.no_day_ok), c.want) << to_utf8(c.typed);
        // A row with want 0 and an empty shown says nothing about the box unless
        // check_refused_text is set.
        if (c.want || check_refused_text) {
            EXPECT_EQ(str(text), c.shown) << to_utf8(c.typed);
        }
    }

    char order_ = 'M';
    int saves_ = 0;
    // Records the boxes the reader opens and supplies the answers a test has queued.
    TScopedUiDouble ui_;
};

// The order letter matters for dates made of numbers: 5/1/24 gives 20240501 with 'M' and 20240105
// with 'D'. With a month name, the weekday, time of day and zone around the date are passed over.
TEST_F(DateParse, TypedDates) {
    using Case = TTypedCase;
    // Some rows traced: 12524 becomes 012524 and splits into month 01, day 25, year 24. 2024 Jan
    // has its year in front and gets day 1. Jan 5 gives 105 with no_year_ok and is refused without
    // it.
    const Case cases[] = {
        {u"today", 'M', false, false, 20260310, u"Mar 10, 2026"},
        {u"Today", 0, false, false, 20260310, u"Mar 10, 2026"},
        {u"TODAY", 'D', false, false, 20260310, u"Mar 10, 2026"},
        {u"Friday, January 5, 2024 10:30 GMT", 0, false, false, 20240105, u"Jan 5, 2024"},
        {u"Tue Jan 5 2024 12:34:56 GMT+0100", 0, false, false, 20240105, u"Jan 5, 2024"},
        {u"Jan 5 2024", 0, false, false, 20240105, u"Jan 5, 2024"},
        {u"5 january 2024", 0, false, false, 20240105, u"Jan 5, 2024"},
        {u"mon, DEC 30, 2024", 0, false, false, 20241230, u"Dec 30, 2024"},
        {u"2024 Jan", 0, false, false, 20240101, u"Jan 1, 2024"},
        {u"Jan 2024", 0, false, false, 20240120, u"Jan 20, 2024"}, // "20" is the day, "24" the year
        {u"2024", 'M', false, true, 20240000, u"2024"},
        {u"5/1/24", 'M', false, false, 20240501, u"May 1, 2024"},
        {u"5/1/24", 'D', false, false, 20240105, u"Jan 5, 2024"},
        {u"5-1-2024", 'M', false, false, 20240501, u"May 1, 2024"},
        {u"12524", 'M', false, false, 20240125, u"Jan 25, 2024"}, // five digits get a leading 0
        {u"Jan 5", 0, true, false, 105, u"Jan 5"},
        {u"Jan 5", 0, false, false, 0, u""},
        {u"1/5", 'M', true, false, 0, u""},         // one separator and no month name
        {u"1/5/2024/7", 'M', false, false, 0, u""}, // three separators: no month name either
        {u"Feb 30 2024", 0, false, false, 0, u""},
        {u"Jan 32 2024", 0, false, false, 0, u""},
        {u"Jan 5 2024 @home", 0, false, false, 0, u""},
        {u"Smarch 5 2024", 0, false, false, 0, u""},
        {u"ab", 'M', true, true, 0, u""},
        {u"Jan 5 36", 0, false, false, 20360105, u"Jan 5, 2036"}, // the clock is in 2026
        {u"Jan 5 37", 0, false, false, 19370105, u"Jan 5, 1937"},
        {u"Jan 5 150", 0, false, false, 0, u""},
        {u"Jan 5 1499", 0, false, false, 0, u""},
        {u"Jan 5 1500", 0, false, false, 15000105, u"Jan 5, 1500"},
    };
    for (const Case& c : cases)
        read_typed(c, false);
    EXPECT_TRUE(ui_->boxes.empty());
}

// Texts at the edges of the reader: what each gives, and what the box shows afterwards
// (a refused text stays as typed, or as far as the reader got with it).
TEST_F(DateParse, OddTexts) {
    using Case = TTypedCase;
    // Some rows traced: in GMT 5 Jan 2024 the 5 is not taken as the day, so the result equals that
    // of Jan 2024, with 20 as day and 24 as year. 1/5 style texts are refused even with
    // no_year_ok, while the four digits 0105 pass. 99999 becomes 099999, and day 99 is refused.
    const Case cases[] = {
        {u"Mon", 'M', true, true, 0, u"Mon"},
        {u"   ", 'M', true, true, 0, u"0"},
        {u"mar", 0, true, true, 0, u"mar"},
        {u"Jan", 0, true, true, 0, u"Jan"},
        {u"Jan", 0, false, true, 0, u"Jan"},
        {u"24", 'M', true, true, 0, u"24"},
        {u"12:30", 'M', false, false, 0, u""},
        {u"todays", 'M', false, false, 20260310, u"Mar 10, 2026"},
        {u"GMT 5 Jan 2024", 0, false, false, 20240120, u"Jan 20, 2024"},
        {u"Jan 5, 2024 10:30", 0, false, false, 20240105, u"Jan 5, 2024"},
        {u"Sunday Jan 5 2024", 0, false, false, 20240105, u"Jan 5, 2024"},
        {u"5/1/2024 GMT", 'M', false, false, 20240501, u"May 1, 2024"},
        {u"Mo 5/1/2024", 'M', false, false, 0, u"Mo 5/1/2024"},
        {u"Jan 5", 0, true, true, 20050000, u"2005"}, // no year past the day: read again as a year
        {u"Jan 2024", 0, false, true, 20240120, u"Jan 20, 2024"},
        {u"Mar 2024", 0, false, true, 20240320, u"Mar 20, 2024"},
        {u"2024", 'M', false, false, 0, u"2024"},
        {u"2024", 'M', true, true, 20240000, u"2024"},
        {u"1/2024", 'M', false, true, 0, u"1/2024"},
        {u"2024 Jan 15", 0, false, false, 20240101, u"Jan 1, 2024"},
        {u"2099 Jan", 0, false, false, 20990101, u"Jan 1, 2099"},
        {u"20 Jan", 0, true, false, 120, u"Jan 20"},
        {u"jan 0 2024", 0, false, false, 0, u"jan 0 2024"},
        {u"0 jan 2024", 0, false, false, 0, u"0 jan 2024"},
        {u"x5 jan 2024", 0, false, false, 0, u"x5 jan 2024"},
        {u"Jan 5 2024 extra", 0, false, false, 0, u"Jan 5 2024 extra"},
        {u"Dec 31 99", 0, false, false, 19991231, u"Dec 31, 1999"},
        {u"Feb 29 2023", 0, false, false, 0, u"Feb 29 2023"},
        {u"Feb 29 2024", 0, false, false, 20240229, u"Feb 29, 2024"},
        {u"1/2", 'D', true, false, 0, u"1/2"},
        {u"01/05", 'M', true, false, 0, u"01/05"},
        {u"12/31", 'M', true, false, 0, u"12/31"},
        {u"0105", 'M', true, false, 105, u"Jan 5"},
        {u"010524", 'M', false, false, 20240105, u"Jan 5, 2024"},
        {u"99999", 'M', false, false, 0, u"099999"}, // the leading 0 stays on a refused text
        {u"1/1/1", 'M', false, false, 20010101, u"Jan 1, 2001"},
        {u"5.1.2024", 'D', false, false, 20240105, u"Jan 5, 2024"},
        {u"5.1-2024", 'D', false, false, 0, u"5.1-2024"},
        {u"5 1 2024", 'M', false, false, 20240501, u"May 1, 2024"},
        {u"31/12/2024", 'D', false, false, 20241231, u"Dec 31, 2024"},
        {u"13/13/2024", 'M', false, false, 0, u"13/13/2024"},
    };
    for (const Case& c : cases)
        read_typed(c, true);
    // 13/13/2024 is impossible in either order, so no switch is offered for it, unlike 13/5/2024
    // in the test of the impossible order below.
    EXPECT_TRUE(ui_->boxes.empty());
}

// Without an order letter a numeric date is reported and gives 0. A month name settles which part
// is which, so the second text is read with the same null pointer and adds no box.
TEST_F(DateParse, NumbersWithoutAnOrderSettingAreReported) {
    DATE_formatP = nullptr;
    TString numeric(u"01/05/2024");
    EXPECT_EQ(parse(numeric), 0);
    // Ends the test here if the count is wrong, before boxes[0] is indexed.
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].title, u"Debug:");
    EXPECT_EQ(ui_->boxes[0].text, u"DATE_formatP was not initialized");
    TString named(u"Jan 5 2024");
    EXPECT_EQ(parse(named), 20240105);
    EXPECT_EQ(ui_->boxes.size(), 1u);
}

// 13/5/2024 has no month 13 but is valid with the day first. Yes flips the letter to 'D', saves
// once and reads the text as 13 May; No gives 0 and leaves letter and count alone.
TEST_F(DateParse, ImpossibleOrderOffersTheSwitch) {
    struct Case {
        int answer;
        int32_t want;
        char order_after;
        int saves;
    };
    const Case cases[] = {{mb::IDYES, 20240513, 'D', 1}, {mb::IDNO, 0, 'M', 0}};
    for (const Case& c : cases) {
        // Undoes what a Yes in the previous case changed: under 'D' the same text would be read
        // without a question.
        set_order('M');
        saves_ = 0;
        ui_->boxes.clear();
        // Has to be queued before the parse, which asks while it runs.
        ui_->answers = {c.answer};
        TString text(u"13/5/2024");
        EXPECT_EQ(parse(text), c.want);
        EXPECT_EQ(order_, c.order_after);
        EXPECT_EQ(saves_, c.saves);
        ASSERT_EQ(ui_->boxes.size(), 1u);
        EXPECT_EQ(ui_->boxes[0].title, u"Date Format:");
        EXPECT_EQ(ui_->boxes[0].type, mb::YESNO);
        // The question quotes the text as typed, not in the display form that a successful read
        // puts in the box.
        EXPECT_EQ(
            ui_->boxes[0].text,
            u"Do you want to switch the date format\n   from mm/dd/yy to dd/mm/yy?\n(Because date is: 13/5/2024)");
    }
}

// A numeric read leaves its day and month behind, here 5 and 1. May 1 is month 5 and day 1, the
// same pair exchanged, so the reader takes it as a correction and offers to switch the order.
TEST_F(DateParse, NameTypedRightAfterTheExchangedNumbersOffersTheSwitch) {
    set_order('D');
    TString numeric(u"5/1/2024");
    EXPECT_EQ(parse(numeric), 20240105);
    EXPECT_EQ(prev_daY, 5);
    EXPECT_EQ(prev_montH, 1);
    // The user meant 1 May and now types it by name in the same box.
    ui_->answers = {mb::IDYES};
    TString named(u"May 1 2024");
    EXPECT_EQ(parse(named), 20240501);
    EXPECT_EQ(order_, 'M');
    EXPECT_EQ(saves_, 1);
    // With the remembered day back at 0, the next named date has nothing to be matched against.
    EXPECT_EQ(prev_daY, 0);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_NE(ui_->boxes[0].text.find(u"from dd/mm/yy to mm/dd/yy?"), std::u16string::npos);

    // Another box, or a No, leaves the order alone; the date read by name stands.
    set_order('D');
    // Fills the remembered day and month again, so what keeps the question away below is the
    // changed curr_edit_boXP.
    TString again(u"5/1/2024");
    parse(again);
    // There is no TEdit behind this address; it is good for comparing with prev_edit_boXP and
    // nothing else.
    TEdit* other = reinterpret_cast<TEdit*>(&saves_);
    curr_edit_boXP = other;
    TString elsewhere(u"May 1 2024");
    EXPECT_EQ(parse(elsewhere), 20240501);
    EXPECT_EQ(ui_->boxes.size(), 1u);
    // The global must not keep an address inside this fixture, and the base TearDown does not
    // reset it.
    curr_edit_boXP = nullptr;
}

TEST_F(DateParse, SwitchFormatAsksAndFlips) {
    set_order('M');
    // A non-zero day, to show that asking clears it even when the answer is No.
    prev_daY = 3;
    ui_->answers = {mb::IDNO};
    TYmd t(0);
    TString text(u"3/4/24");
    EXPECT_FALSE(t.SwitchFormat(text));
    EXPECT_EQ(prev_daY, 0);
    EXPECT_EQ(order_, 'M');
    // Just the No was queued, so this call relies on the double answering Yes when no answer is
    // waiting.
    EXPECT_TRUE(t.SwitchFormat(text));
    EXPECT_EQ(order_, 'D');
    EXPECT_EQ(saves_, 1);
}

// The default date lends its year to a text without one: 105 and 20230601 give 20230105. A typed
// year wins. Defaults of 0 and 9999 are below 10000 and so have no year part to lend, which leaves
// 105.
TEST_F(DateParse, GetDateWithADefaultYear) {
    struct Case {
        const char16_t* typed;
        int32_t default_date;
        int32_t want;
    };
    const Case cases[] = {
        {u"Jan 5", 20230601, 20230105},
        {u"Jan 5 2024", 20230601, 20240105},
        {u"xx", 20230601, 20230101}, // unreadable: 1 January of the default year
        {u"Jan 5", 0, 105},
        {u"Jan 5", 9999, 105},
    };
    for (const Case& c : cases) {
        TString text(c.typed);
        EXPECT_EQ(get_date(text, c.default_date, 'G'), c.want) << to_utf8(c.typed);
    }
    TString text(u"Jan 5");
    // With true in place of a date, a text without a year is accepted and comes back without one.
    EXPECT_EQ(get_date(text, true, 'G'), 105);
}

// The helpers take pos by reference and move it, so it goes back to 0 before each unrelated
// search.
TEST_F(DateParse, Pieces) {
    struct Sep {
        const char16_t* text;
        int count;
    };
    // Separators count only when they are alike: 12-31/2024 gives 1, as the slash differs from the
    // dash. Null and empty texts give 0.
    for (const Sep s : {Sep{u"12/31/2024", 2}, Sep{u"12-31/2024", 1}, Sep{u"20241231", 0}, Sep{u"", 0}, Sep{nullptr, 0},
                        Sep{u"1.2.3.4", 3}})
        EXPECT_EQ(num_separators(s.text), s.count) << (s.text ? to_utf8(s.text) : "null");

    int pos = 0;
    EXPECT_EQ(find_month(u"dec 5", pos), 12);
    // The name fills indexes 0 to 2, so pos stops right behind it.
    EXPECT_EQ(pos, 3);
    pos = 0;
    // Here pos does not stop at 5, behind jun, but at 12, the length of the text, because x is the
    // last letter.
    EXPECT_EQ(find_month(u"5 jun 2024 x", pos), 6);
    EXPECT_EQ(pos, 12); // past the last letter of the text
    pos = 0;
    EXPECT_EQ(find_month(u"2024", pos), 0);
    EXPECT_EQ(find_month(u"March"), 3);
    // Without a pos the name has to be the whole text.
    EXPECT_EQ(find_month(u"March 5"), 0);

    pos = 0;
    // Skips to the first digit, at index 2, and takes two digits at most, leaving the 3 unread.
    // Jan 2024 is split into 20 and 24 in the same way.
    EXPECT_EQ(find_day(u"x 123", pos), 12);
    EXPECT_EQ(pos, 4);
    pos = 0;
    // A day of 00 gives the same 0 as a text without digits, so 0 means no usable day.
    EXPECT_EQ(find_day(u"00", pos), 0);
    pos = 0;
    EXPECT_EQ(find_day(u"abc", pos), 0);

    // The comma and the space go together with the weekday, so the rest starts at the month.
    TString weekday(u"Monday, Jan 5");
    EXPECT_TRUE(is_dweek(weekday));
    remove_dweek(weekday);
    EXPECT_EQ(str(weekday), u"Jan 5");
    // The leading space means the weekday is not at the very start, and the text is left as it is.
    TString not_first(u" Mon Jan 5");
    remove_dweek(not_first);
    EXPECT_EQ(str(not_first), u" Mon Jan 5");
    TString plain(u"Jan 5 2024");
    EXPECT_FALSE(is_dweek(plain));
    remove_dweek(plain);
    EXPECT_EQ(str(plain), u"Jan 5 2024");
}

TEST_F(DateParse, TwoDigitYearWindowFollowsTheClock) {
    struct Case {
        const char16_t* text;
        int year;
    };
    // The window ends ten years after the clock's 2026: 36 gives 2036, 37 gives 1937. 150 and 1499
    // are refused with 0, while 1500 is taken as written. Four digits are read at most, so 20245
    // gives 2024.
    const Case cases[] = {{u"0", 2000}, {u"36", 2036}, {u"37", 1937},   {u"99", 1999},
                          {u"150", 0},  {u"1499", 0},  {u"1500", 1500}, {u"20245", 2024}};
    for (const Case& c : cases) {
        TYmd t(20240101); // a given date: the clock is read on demand
        ASSERT_EQ(t.clock_year, 0);
        int pos = 0;
        EXPECT_EQ(t.FindYear(c.text, pos), c.year) << to_utf8(c.text);
        // The clock year is stored in the object even for 1500, which needs no window.
        EXPECT_EQ(t.clock_year, 2026);
    }
}

} // namespace
