/*
 * Checks where windows and controls are put, and how pasting treats edits and memos. The placement
 * tests replace the desktop's monitors with made-up ones, so that the expected positions can be
 * worked out by hand. Whether main_forM is set changes the result of center_window, so the fixture
 * clears it after each test.
 */
#include "tests/forms/forms_fixture.h"

#include "forms/controls/paste_text.h"
#include "forms/main/placement.h"
#include "foundation/diag/messages.h"
#include "platform/vcl/tedit.h"

namespace {

class TPlacementTest : public TFormsTest {
protected:
    void TearDown() override {
        main_forM = nullptr;
        TFormsTest::TearDown();
    }
};

TEST_F(TPlacementTest, CentringOnOneAndTwoMonitors) {
    Screen->SetTestMonitors(
        {TMonitor(0, {0, 0, 1000, 800}, {0, 0, 1000, 760}), TMonitor(1, {1000, 0, 2600, 1200}, {1000, 0, 2600, 1160})});
    EXPECT_EQ(get_monitor_num(1500, 10), 1);
    // A point on no monitor counts as being on monitor 0.
    EXPECT_EQ(get_monitor_num(-5, 10), 0);
    int left = -1, top = -1;
    get_monitor(left, top, 1);
    EXPECT_EQ(left, 1000);
    // There is no monitor 7, so the position of monitor 0 is given.
    get_monitor(left, top, 7);
    EXPECT_EQ(left, 0);

    auto* form = create_form<TTestDialog>(nullptr);
    form->Show();
    form->SetBounds(1100, 50, 300, 200);
    center_window(form->Handle(), 570, 400);
    // The form stands on the second monitor, so it is centred there: 1000 + (1600 - 570) / 2 =
    // 1515.
    EXPECT_EQ(form->Left(), 1000 + (1600 - 570) / 2);
    // The usable area ends 40 above the bottom of the monitor: (1200 - 40 - 400) / 2 = 380.
    EXPECT_EQ(form->Top(), (1200 - 40 - 400) / 2);
    EXPECT_EQ(form->Width(), 570);
    EXPECT_EQ(form->Height(), 400);

    // Once the main form is shown a window big enough keeps its place.
    main_forM = form;
    form->SetBounds(1100, 50, 700, 500);
    // The form is 700 by 500 and so big enough for the 570 by 150 asked for. The height of 150 is
    // raised to 570 / 3 = 190.
    center_window(form->Handle(), 570, 150);
    EXPECT_EQ(form->Left(), 1100);
    EXPECT_EQ(form->Top(), 50);
    EXPECT_EQ(form->Height(), 570 / 3); // never lower than a third of the width

    // Larger than the monitor: it takes the whole usable area.
    Screen->SetTestMonitors({TMonitor(0, {0, 0, 640, 480}, {0, 0, 640, 440})});
    form->SetBounds(10, 10, 300, 200);
    center_window(form->Handle(), 900, 900);
    EXPECT_EQ(form->Left(), 0);
    EXPECT_EQ(form->Width(), 640);
    EXPECT_EQ(form->Height(), 440);
}

TEST_F(TPlacementTest, CentreOneControlOverAnother) {
    auto* form = create_form<TTestDialog>(nullptr);
    auto* a = new TEdit(form);
    a->SetParent(form);
    auto* b = new TEdit(form);
    b->SetParent(form);
    a->SetBounds(0, 0, 40, 20);
    b->SetBounds(100, 50, 101, 61);
    // Half the difference in size is added to the place of b, in whole numbers: 100 + (101 - 40) /
    // 2 = 130 and 50 + (61 - 20) / 2 = 70.
    center_2objects(a, b);
    EXPECT_EQ(a->Left(), 130);
    EXPECT_EQ(a->Top(), 70);
}

TEST_F(TPlacementTest, PasteReplacesTheSelectionOfAnEditAndAMemosWholeText) {
    auto* form = create_form<TTestDialog>(nullptr);
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    auto* memo = new TMemo(form);
    memo->SetParent(form);
    edit->SetCaption(u"key=old;");
    // Selects the three characters of "old", so the paste must leave the key= before them and the
    // semicolon after them.
    edit->SetSelStart(4);
    edit->SetSelLength(3);
    memo->SetCaption(u"earlier text");
    Clipboard()->SetAsText(u"NEW");
    WORD key = 86;
    paste_text(edit, key, ssCtrl);
    EXPECT_EQ(edit->Caption(), u"key=NEW;");
    EXPECT_EQ(key, 86);
    // 45 is the Insert key, which pastes together with Shift as V does with Ctrl.
    key = 45;
    paste_text(memo, key, ssShift);
    EXPECT_EQ(memo->Caption(), u"NEW");
    key = 86;
    Clipboard()->SetAsText(u"other");
    paste_text(memo, key, 0); // a plain V is typing, not pasting
    EXPECT_EQ(memo->Caption(), u"NEW");
    Clipboard()->SetAsText(u"  \t");
    // A clipboard with nothing but blanks pastes nothing, so the text stays.
    paste_text(edit);
    EXPECT_EQ(edit->Caption(), u"key=NEW;");
}

} // namespace
