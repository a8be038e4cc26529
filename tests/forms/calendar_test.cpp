/*
 * Drives the calendar that drops down under a date box, from opening to picking a day and closing.
 * The fixture points the global AUTO_calendarP at its own counter and installs hooks that count
 * the saves, so a test can see both what an opening adds and whether it was stored. Each test puts
 * edit boxes on one form, builds a TAddCalendar over one of them and then calls its methods
 * directly or moves the focus. The string table has to be loaded before a picker is used, and the
 * picker has to go before the form that holds its boxes.
 */
#include "tests/forms/forms_fixture.h"

#include <memory>

#include "forms/calendar/add_calendar.h"
#include "forms/strings/message_table_load.h"
#include "foundation/dates/tymd.h"
#include "foundation/diag/message_table.h"
#include "foundation/ui/program_hooks.h"
#include "platform/vcl/tcalendar.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/vcl_testing.h"
#include "tests/support/form_control.h"

namespace {

// Counts the saves of the settings the counter lives in.
class TSavingHooks : public TProgramHooks {
public:
    explicit TSavingHooks(int* saves) : saves_(saves) {}
    void save_perm() override { ++*saves_; }

private:
    int* saves_;
};

class TCalendarTest : public TFormsTest {
protected:
    void SetUp() override {
        TFormsTest::SetUp();
        (void)set_program_hooks(std::make_unique<TSavingHooks>(&saves));
        // The program's counter is reached through this global pointer, so the tests read and set
        // the fixture's int in its place. It must be set before a picker is used, because a null
        // pointer is reported as an error.
        AUTO_calendarP = &counter;
        load_string_table();
        form = create_form<TTestDialog>(nullptr);
        form->SetClientWidth(320);
        form->SetClientHeight(400);
    }
    void TearDown() override {
        // The picker goes first, while its box still exists, because its destruction takes the
        // handlers off that box.
        picker.reset();
        AUTO_calendarP = nullptr;
        emsG.Destroy();
        // Both globals are cleared so that no pointer to this test's calendars is carried into the
        // next test.
        calendaRP = prev_calendaRP = nullptr;
        // The hooks count into this fixture: they go before it does.
        (void)set_program_hooks(nullptr);
        TFormsTest::TearDown();
    }
    // The form owns the new box, so no test deletes one. All boxes share the same left edge and
    // size, and callers choose only the height at which it stands.
    TEdit* box(const char16_t* name, int top, const char16_t* text = u"") {
        auto* edit = new TEdit(form);
        edit->SetName(name);
        edit->SetParent(form);
        edit->SetBounds(100, top, 110, 21);
        edit->SetText(text);
        return edit;
    }
    // Opens the calendar by a direct call, without needing the focus. An opening made this way
    // adds one to the counter, unlike one that comes from tabbing into the box.
    void open_on(TEdit* edit, bool month_day = false) {
        picker = std::make_unique<TAddCalendar>(edit, nullptr, month_day, true);
        picker->ShowCalendar(edit, false);
    }
    // The calendar of the box named pDate, found on the form as the user sees it.
    TMonthCalendar* calendar() { return control<TMonthCalendar>(form, u"pDateCalendar"); }

    int counter = 0;
    int saves = 0;
    TTestDialog* form = nullptr;
    std::unique_ptr<TAddCalendar> picker;
};

TEST_F(TCalendarTest, OpensOnTheBoxDateOrTodayAndCountsTheOpening) {
    TEdit* date = box(u"pDate", 40, u"today");
    // Shown first, as a form is before its boxes are used: the show scales every control
    // already there, a calendar made before it included.
    use_real_metrics();
    form->Show();
    open_on(date);
    ASSERT_TRUE(picker->Visible(date));
    EXPECT_EQ(calendar()->Name(), u"pDateCalendar");
    EXPECT_FALSE(calendar()->TabStop());
    int y = 0, m = 0, d = 0;
    decode_date(calendar()->Date(), y, m, d);
    const int today = TYmd(0).date;
    // The date is compared as one number of the form yyyymmdd: 15 March 2024 would be 2024 * 10000
    // + 3 * 100 + 15 = 20240315. The word in the box is thus read as the current day.
    EXPECT_EQ(y * 10000 + m * 100 + d, today);
    // Below the box, centred on it.
    EXPECT_EQ(calendar()->Top(), date->Top() + date->Height() - 2);
    EXPECT_EQ(calendar()->Left() + calendar()->Width() / 2, date->Left() + date->Width() / 2);
    EXPECT_EQ(date->Hint(), u"To hide the calendar, click the box");
    EXPECT_EQ(counter, 1);
    EXPECT_EQ(saves, 1);

    // The calendar's own small condensed face.
    EXPECT_EQ(calendar()->Font()->Name(), u"Arial Narrow");
    EXPECT_EQ(calendar()->Font()->Size(), 6);
    // A negative height is the character height in pixels: 6 points at 96 pixels an inch give 6 *
    // 96 / 72 = 8.
    EXPECT_EQ(calendar()->Font()->Height(), -8);
    EXPECT_LT(calendar()->Width(), 250);
    EXPECT_TRUE(grab_to_png(form, "calendar_open.png"));

    // A day clicked goes into the box with its year; a month-and-day box gets none.
    TDateTime picked = 0;
    ASSERT_TRUE(encode_date(2024, 3, 15, picked));
    calendar()->SetDate(picked);
    // The click handler is called directly after the date is set, in place of a mouse click. It
    // writes the box and counts as a use, which takes the counter from 1 to 2.
    picker->ClickCalendar(calendar());
    EXPECT_NE(String(date->Text()).find(u"2024"), String::npos) << to_utf8(date->Text());
    EXPECT_EQ(counter, 2);
    picker->SetMonthDayOnly(date, true);
    // Writes the calendar's date again, now under the new setting. It works on the box opened
    // last, so it needs an earlier opening.
    picker->ClickActions();
    const String day_only = date->Text();
    EXPECT_EQ(day_only.find(u"2024"), String::npos) << to_utf8(day_only);
    EXPECT_NE(day_only.find(u"15"), String::npos) << to_utf8(day_only);

    picker->HideCalendar();
    EXPECT_FALSE(picker->Visible(date));
}

TEST_F(TCalendarTest, ABoxNearTheTopOfAShortFormMovesOnceAndGoesBackWhenTheCalendarCloses) {
    form->SetClientHeight(80);
    TEdit* date = box(u"pDate", 10);
    open_on(date);
    const int ch = calendar()->Height();
    ASSERT_GT(ch, 80);
    // The form grows just enough for box and calendar together. With the box at 0 and 21 high, the
    // calendar starts at 19 and ends at its height plus 19, inside an area of its height plus 21.
    EXPECT_EQ(form->ClientHeight(), ch + date->Height());
    EXPECT_EQ(date->Top(), 0);
    EXPECT_EQ(calendar()->Top(), date->Top() + date->Height() - 2);
    picker->HideCalendar();
    // Closing restores the top the box had before the opening, not the 0 it was moved to.
    EXPECT_EQ(date->Top(), 10);
    // The area stays grown: the next opening moves the box the same way and grows nothing.
    const int grown = form->ClientHeight();
    picker->ShowCalendar(date, false);
    EXPECT_EQ(form->ClientHeight(), grown);
    EXPECT_EQ(date->Top(), 0);
}

TEST_F(TCalendarTest, TabbingInOpensTheCalendarFromACounterOfSix) {
    // 5 and 6 are the two sides of the limit: tabbing in opens the calendar from 6 up. The boxes
    // of the first pass stay on the form, so the second pass gives its own boxes other names.
    for (const int start : {5, 6}) {
        counter = start;
        TEdit* first = box(start == 5 ? u"pFirst5" : u"pFirst6", 40);
        TEdit* date = box(start == 5 ? u"pFive" : u"pSix", 200);
        picker = std::make_unique<TAddCalendar>(date, nullptr, false, true);
        form->Show();
        // The focus is parked on another box first, so that the move to the date box is a real
        // change and its enter handler runs.
        first->SetFocus();
        ASSERT_TRUE(wait_until([&] { return first->Focused(); }, 20000));
        date->SetFocus();
        ASSERT_TRUE(wait_until([&] { return date->Focused(); }, 20000));
        EXPECT_EQ(picker->Visible(date), start >= 6) << start;
        EXPECT_EQ(counter, start) << "tabbing in does not count";
        picker.reset();
    }
}

TEST_F(TCalendarTest, ABoxThatOutlivesItsCalendarNoLongerCallsIt) {
    TEdit* first = box(u"pFirst", 40);
    TEdit* date = box(u"pDate", 200);
    picker = std::make_unique<TAddCalendar>(date, nullptr, false, true);
    form->Show();
    date->SetFocus();
    ASSERT_TRUE(wait_until([&] { return date->Focused(); }, 20000));
    picker.reset();
    // An unset handler counts as false, so this shows that all five were taken off. One left
    // behind would call into a destroyed picker.
    EXPECT_FALSE(date->OnEnter || date->OnClick || date->OnExit || date->OnMouseEnter || date->OnMouseLeave);
    first->SetFocus(); // leaving the box ran into the calendar that was gone
    ASSERT_TRUE(wait_until([&] { return first->Focused(); }, 20000));
}

TEST_F(TCalendarTest, TheCounterStaysWithinZeroToEightAndIsSavedAtEachChange) {
    TEdit* date = box(u"pDate", 40);
    picker = std::make_unique<TAddCalendar>(date, nullptr, false, false);
    // Each row gives the start, the direction, the counter afterwards and the saves expected. At
    // the ends, 8 going up and 0 going down, nothing changes and so nothing is saved.
    const struct {
        int start;
        bool up;
        int after;
        int saved;
    } cases[] = {{0, true, 1, 1}, {7, true, 8, 1}, {8, true, 8, 0}, {1, false, 0, 1}, {0, false, 0, 0}};
    for (const auto& c : cases) {
        counter = c.start;
        // Cleared in each pass so that a row sees only its own saves.
        saves = 0;
        c.up ? picker->IncreaseAuto() : picker->DecreaseAuto();
        EXPECT_EQ(counter, c.after) << c.start << c.up;
        EXPECT_EQ(saves, c.saved) << c.start << c.up;
    }
}

TEST_F(TCalendarTest, MisuseIsReported) {
    TEdit* date = box(u"pDate", 40);
    TEdit* stranger = box(u"pOther", 80);
    picker = std::make_unique<TAddCalendar>(date, nullptr, false, false);
    // A box the picker was not built with is looked up as index 0, because the known ones are
    // counted from 1.
    picker->SetMonthDayOnly(stranger, true);
    picker->ClickActions(); // before any box opened it

    AUTO_calendarP = nullptr;
    picker->EnterEditBox(date);
    const auto texts = ui_->texts();
    // The three calls report one text each, in call order, which is why the checks below can go by
    // index.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NE(texts[0].find(u"Index to pEditList (=0) is out of range"), std::u16string::npos);
    EXPECT_NE(texts[1].find(u"WhichBox (=0) is out of range in ClickActions()\n(Should be 1-1 or 1-1)"),
              std::u16string::npos);
    EXPECT_NE(texts[2].find(u"AUTO_calendarP was not initialized"), std::u16string::npos);
}

} // namespace
