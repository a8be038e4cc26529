/*
 * Tests the message box from the call of msg_box to the id it returns. That call does not come
 * back until the box is closed, so each test first hands when_shown an action, which a timer runs
 * from the box's own event loop. The action looks at the controls and must end by closing the box,
 * or the test would hang; values needed later are copied into variables of the test. The last two
 * tests go through the installed UI service and depend on the globals main_forM and global_DCP,
 * which TearDown clears.
 */
#include "tests/forms/forms_fixture.h"

#include <functional>

#include "forms/message/message_box.h"
#include "forms/text/layout_measures.h"
#include "forms/ui/vcl_ui_service.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "platform/vcl/vcl_testing.h"
#include "tests/support/form_control.h"
#include "tests/support/layout_check.h"

namespace {

class TMessageBoxTest : public TFormsTest {
protected:
    void SetUp() override {
        TFormsTest::SetUp();
        // The work area ends 40 pixels above the bottom of the monitor, which leaves room for a
        // task bar and lets the tests tell the two rectangles apart.
        Screen->SetTestMonitors({TMonitor(0, {0, 0, 1280, 1024}, {0, 0, 1280, 984})});
    }
    void TearDown() override {
        // The timer goes first, so that it cannot fire while the forms are being taken down. The
        // globals are cleared because they may point to a form or a local canvas of the test that
        // has just ended.
        timer_.reset();
        main_forM = nullptr;
        global_DCP = nullptr;
        TFormsTest::TearDown();
    }
    // Runs the action on the box as soon as it is shown, from the event loop.
    void when_shown(std::function<void(TpMessageBox*)> action) {
        // A new timer replaces the one before, so a test can call this once for each box. It must
        // not be called from inside an action, since that would destroy the timer whose handler is
        // still running.
        timer_ = std::make_unique<TTimer>(nullptr);
        timer_->SetInterval(5);
        // The action is captured by value because the handler runs long after this function has
        // returned. Whatever the action itself captures by reference must live until msg_box
        // returns.
        timer_->OnTimer = [this, action](TObject*) {
            // The box is created inside msg_box and the test has no pointer to it, so each tick
            // searches the open forms until one is a visible message box.
            for (TForm* f : TForm::Forms())
                if (auto* box = dynamic_cast<TpMessageBox*>(f); box && box->Showing()) {
                    // Stopped before the action runs: an action may wait and process events
                    // itself, and another tick would then start it a second time.
                    timer_->SetEnabled(false);
                    action(box);
                    return;
                }
        };
        timer_->SetEnabled(true);
    }
    std::unique_ptr<TTimer> timer_;
};

TEST_F(TMessageBoxTest, EachButtonGivesItsIdAndTheCloseBoxTwo) {
    for (int which = 1; which <= 3; ++which) {
        when_shown([which](TpMessageBox* box) {
            TButton* b[] = {control<TButton>(box, u"pButton1"), control<TButton>(box, u"pButton2"),
                            control<TButton>(box, u"pButton3")};
            // The buttons return 3, 4 and 5 in the order of their texts, so for which = 2 the
            // second button is clicked and 4 comes back. The id 2 is left for the close box.
            b[which - 1]->Click();
        });
        EXPECT_EQ(msg_box(nullptr, u"Install for all users?", u"Setup:", u"All", u"Cancel", u"Me only",
                          TAlignment::taCenter, 0, false),
                  which + 2);
    }
    when_shown([](TpMessageBox* box) { press_close_box(box); });
    EXPECT_EQ(msg_box(nullptr, u"Text", u"T", u"", u"", u"", TAlignment::taCenter, 0, false), 2);
    EXPECT_EQ(String(button_name(4)), u"BUTTON2");
    // An id that belongs to no button still gets a text.
    EXPECT_EQ(String(button_name(9)), u"ID ??");
}

// With the real font the text is laid out on the lines it was written on, never wrapped
// narrower than it was measured.
TEST_F(TMessageBoxTest, ScreenshotWithTheRealFont) {
    use_real_metrics();
    int label_w = 0, line_w = 0;
    when_shown([&](TpMessageBox* box) {
        label_w = control<TLabel>(box, u"pMessage")->Width();
        // The line is measured with the label's own font, so the comparison holds for whatever
        // style the box has chosen.
        line_w = text_metrics()
                     .TextExtent(*control<TLabel>(box, u"pMessage")->Font(), u"Do you want to keep the original?")
                     .cx;
        expect_finished_look(box, "message_box", "message_box.png");
        control<TButton>(box, u"pButton1")->Click();
    });
    msg_box(nullptr, u"The file was encrypted.\nDo you want to keep the original?", u"Question:", u"Yes", nullptr,
            u"No", TAlignment::taCenter, 0, false);
    EXPECT_GE(label_w, line_w);
}

// The label sets its lines further apart than the font's height (leading, whole pixels): the
// box is made tall enough for every line of a long text, the last one too.
TEST_F(TMessageBoxTest, EveryLineOfALongTextIsShownWhole) {
    use_real_metrics();
    const String text = u"The folder could not be encrypted:\n"
                        u"   /home/user/Documents/Reports\n"
                        u"Some of its files are open in another program.\n"
                        u"Close them and try again.\n"
                        u"Nothing was changed.\n"
                        u"The original folder is kept as it was.\n"
                        u"No container was written.\n"
                        u"This is the last line of the message.";
    int needed = 0, given = 0, text_bottom = 0, buttons_top = 0;
    when_shown([&](TpMessageBox* box) {
        needed = text_height_needed(control<TLabel>(box, u"pMessage"));
        given = control<TLabel>(box, u"pMessage")->Height();
        text_bottom = control<TLabel>(box, u"pMessage")->Top() + control<TLabel>(box, u"pMessage")->Height();
        buttons_top = control<TButton>(box, u"pButton1")->Top();
        expect_finished_look(box, "message_box_long", "message_box_long.png");
        control<TButton>(box, u"pButton1")->Click();
    });
    msg_box(nullptr, text.c_str(), u"Problem:", u"OK", nullptr, nullptr, TAlignment::taCenter, 0, false);
    // Guards the next check: a measurement that failed with 0 would fit into any height.
    EXPECT_GT(needed, 0);
    EXPECT_LE(needed, given);
    EXPECT_LE(text_bottom, buttons_top);
}

TEST_F(TMessageBoxTest, TwoButtonsSideBySideAndTheSecondRowCut) {
    TpMessageBox* seen = nullptr;
    int top2 = 0, client_h = 0, left1 = 0, left3 = 0, w1 = 0, w3 = 0, cw = 0;
    // Starts as true, so the check below fails if the action never reads the real value.
    bool shown2 = true;
    when_shown([&](TpMessageBox* box) {
        seen = box;
        top2 = control<TButton>(box, u"pButton2")->Top();
        client_h = box->ClientHeight();
        shown2 = control<TButton>(box, u"pButton2")->Visible();
        left1 = control<TButton>(box, u"pButton1")->Left();
        left3 = control<TButton>(box, u"pButton3")->Left();
        w1 = control<TButton>(box, u"pButton1")->Width();
        w3 = control<TButton>(box, u"pButton3")->Width();
        cw = box->ClientWidth();
        EXPECT_EQ(box->Caption(), u"Question:");
        EXPECT_EQ(control<TLabel>(box, u"pMessage")->Caption(), u"Go on?");
        control<TButton>(box, u"pButton3")->Click();
    });
    // The last argument is true here, and the single entry in the list of beeps below belongs to
    // this call. A null text, as for the second button, leaves that button out, while the third
    // keeps its id of 5.
    EXPECT_EQ(msg_box(nullptr, u"Go on?", u"Question:", u"Yes", nullptr, u"No", TAlignment::taCenter, 0, true), 5);
    ASSERT_NE(seen, nullptr);
    EXPECT_FALSE(shown2);
    // The hidden second button keeps its place in a lower row, and the client area ends exactly
    // where that row would begin.
    EXPECT_EQ(client_h, top2);
    EXPECT_LT(left1 + w1, left3);
    EXPECT_LE(left3 + w3, cw - OBJ_GAP);
    EXPECT_GE(left1, OBJ_GAP);
    EXPECT_EQ(ui_->beeps, std::vector<unsigned>{0x10});
}

TEST_F(TMessageBoxTest, OuterButtonsArePlacedByTheirShareOfTheWidth) {
    // Checked on the real layout: the same formula with the box's own measures.
    when_shown([](TpMessageBox* box) {
        // Each outer button gets a share of the client width in proportion to its own width and
        // stands in the middle of that share. With a client width of 300 and two buttons of 80,
        // the share is 300 * 80 / 160 = 150, its middle 75, and the left edge 75 - 40 = 35. The
        // edge never goes below OBJ_GAP. The order of the divisions matters, as each one cuts off
        // its fraction.
        const int w1 = control<TButton>(box, u"pButton1")->Width();
        const int w13 = w1 + control<TButton>(box, u"pButton3")->Width();
        EXPECT_EQ(control<TButton>(box, u"pButton1")->Left(),
                  std::max(OBJ_GAP, box->ClientWidth() * w1 / w13 / 2 - w1 / 2));
        control<TButton>(box, u"pButton1")->Click();
    });
    msg_box(nullptr, u"x", u"t", u"Yes", nullptr, u"No", TAlignment::taCenter, 0, false);
}

TEST_F(TMessageBoxTest, WideTextTurnsRegularAndTheBoxWidens) {
    const String wide(100, u'W'); // 700 pixels at the fixed metrics, wider than the scaled label
    when_shown([&](TpMessageBox* box) {
        EXPECT_EQ(control<TLabel>(box, u"pMessage")->Font()->Style() & fsBold, 0u);
        // The label takes the text and one gap, which leaves three gaps of the box's width around
        // it.
        EXPECT_EQ(box->Width(), 700 + 4 * OBJ_GAP);
        EXPECT_EQ(control<TLabel>(box, u"pMessage")->Width(), 700 + OBJ_GAP);
        control<TButton>(box, u"pButton1")->Click();
    });
    msg_box(nullptr, wide.c_str(), u"t", u"OK", nullptr, nullptr, TAlignment::taCenter, 0, false);
}

TEST_F(TMessageBoxTest, CornerPlacementIsLeftAlignedAboveTheTaskBar) {
    auto* owner = create_form<TTestDialog>(nullptr);
    owner->Show();
    when_shown([](TpMessageBox* box) {
        EXPECT_EQ(box->Left() + box->Width(), 1280);
        // The bottom edge rests on the work area at 984, not on the monitor's edge at 1024.
        EXPECT_EQ(box->Top() + box->Height(), 1024 - 40);
        // The call asks for centred text, yet in this placement the label is left-aligned.
        EXPECT_EQ(control<TLabel>(box, u"pMessage")->Alignment(), TAlignment::taLeftJustify);
        control<TButton>(box, u"pButton1")->Click();
    });
    EXPECT_EQ(msg_box(nullptr, owner->Handle(), u"Problem", u"Debug:", u"OK", nullptr, u"Cancel", TAlignment::taCenter,
                      0, false),
              3);
    when_shown([](TpMessageBox* box) {
        EXPECT_EQ(box->Left(), (1280 - box->Width()) / 2);
        // The ordinary box is centred on the full monitor height of 1024, without regard to the
        // work area.
        EXPECT_EQ(box->Top(), (1024 - box->Height()) / 2);
        control<TButton>(box, u"pButton1")->Click();
    });
    msg_box(nullptr, u"Centre", u"t", u"OK", nullptr, nullptr, TAlignment::taCenter, 0, false);
}

TEST_F(TMessageBoxTest, HebrewTitleUsesTheMemo) {
    when_shown([](TpMessageBox* box) {
        EXPECT_FALSE(control<TLabel>(box, u"pMessage")->Visible());
        EXPECT_TRUE(control<TMemo>(box, u"pHebrewText")->Visible());
        EXPECT_EQ(control<TMemo>(box, u"pHebrewText")->Left(), 5);
        EXPECT_EQ(control<TMemo>(box, u"pHebrewText")->Top(), 5);
        // The memo holds each line break as a carriage return and a line feed, so the single line
        // feed of the text has to be converted. The text is plain Latin: the title alone leads to
        // the memo here.
        EXPECT_EQ(control<TMemo>(box, u"pHebrewText")->Caption(), u"line one\r\nline two");
        control<TButton>(box, u"pButton1")->Click();
    });
    msg_box(nullptr, u"line one\nline two", u"Hebrew text", u"OK", nullptr, nullptr, TAlignment::taCenter, 0, false);
}

TEST_F(TMessageBoxTest, DefaultButtonIsFocusedAndTheStackStaysBelowTheText) {
    when_shown([](TpMessageBox* box) {
        EXPECT_TRUE(control<TButton>(box, u"pButton2")->Default());
        // The focus arrives through events some time after the box is shown, so it is waited for
        // and not read once.
        EXPECT_TRUE(wait_until([box] { return control<TButton>(box, u"pButton2")->Focused(); }, 60000));
        EXPECT_EQ(control<TButton>(box, u"pButton1")->Font()->Style() & fsBold, 0u);
        EXPECT_EQ(control<TButton>(box, u"pButton3")->Font()->Style() & fsBold, 0u);
        for (TButton* b : {control<TButton>(box, u"pButton1"), control<TButton>(box, u"pButton2"),
                           control<TButton>(box, u"pButton3")}) {
            EXPECT_EQ(b->Left(), (box->Width() - b->Width()) / 2);
            EXPECT_GE(b->Top(), control<TLabel>(box, u"pMessage")->Top() + control<TLabel>(box, u"pMessage")->Height());
            EXPECT_LE(b->Top() + b->Height(), box->ClientHeight());
        }
        // From top to bottom the stack runs first, third, second, which differs from the order of
        // the texts in the call.
        EXPECT_LT(control<TButton>(box, u"pButton1")->Top(), control<TButton>(box, u"pButton3")->Top());
        EXPECT_LT(control<TButton>(box, u"pButton3")->Top(), control<TButton>(box, u"pButton2")->Top());
        // Return is sent to the box itself and has to reach the default button. The argument 4 in
        // the call names that button by the id it returns, so the result is 4 as well.
        press_key(box, VK_RETURN);
    });
    EXPECT_EQ(msg_box(nullptr, u"Which?", u"t", u"One", u"Two", u"Three", TAlignment::taCenter, 4, false), 4);
}

TEST_F(TMessageBoxTest, ALongTextScrollsInsideTheScreen) {
    String tall;
    for (int i = 0; i < 200; ++i)
        tall += u"line\n";
    when_shown([](TpMessageBox* box) {
        EXPECT_LE(box->Height(), 1024);
        // A text too tall for the screen moves to the memo, which can scroll, even without the
        // Hebrew title.
        EXPECT_TRUE(control<TMemo>(box, u"pHebrewText")->Visible());
        EXPECT_GE(control<TButton>(box, u"pButton1")->Top(),
                  control<TMemo>(box, u"pHebrewText")->Top() + control<TMemo>(box, u"pHebrewText")->Height());
        control<TButton>(box, u"pButton1")->Click();
    });
    msg_box(nullptr, tall.c_str(), u"t", u"OK", nullptr, nullptr, TAlignment::taCenter, 0, false);
}

TEST_F(TMessageBoxTest, MissingCanvasIsReportedInThePlainBoxNotASecondOne) {
    install_vcl_ui_service();
    auto* main = create_form<TTestDialog>(nullptr);
    main->Show();
    main_forM = main;
    global_DCP = nullptr;
    int boxes_alive = 0;
    when_shown([&](TpMessageBox* box) {
        // Counts the message boxes that exist at this moment. A report that opened a box of its
        // own would make it two.
        for (TForm* f : TForm::Forms())
            boxes_alive += dynamic_cast<TpMessageBox*>(f) ? 1 : 0;
        // The report about the canvas was answered in the plain box before this one showed.
        EXPECT_EQ(control<TButton>(box, u"pButton1")->Caption(), u"Button1");
        control<TButton>(box, u"pButton1")->Click();
    });
    // The answer has to be ready beforehand, because the report about the canvas comes up inside
    // msg_box, where the test can no longer step in.
    answer_next_box(mb::IDOK);
    EXPECT_EQ(msg_box(main, u"Hello", u"t", u"OK", nullptr, nullptr, TAlignment::taCenter, 0, false), 3);
    EXPECT_EQ(boxes_alive, 1);
}

TEST_F(TMessageBoxTest, TheDebugReportUsesTheBoxOnceTheMainFormExists) {
    install_vcl_ui_service();
    TCanvas canvas;
    // With a canvas in place no report about a missing one gets in the way, so the box found by
    // the timer is that of debug_msg.
    global_DCP = &canvas;
    auto* main = create_form<TTestDialog>(nullptr);
    main->Show();
    main_forM = main;
    String text;
    when_shown([&](TpMessageBox* box) {
        text = control<TLabel>(box, u"pMessage")->Caption();
        EXPECT_EQ(box->Caption(), u"Debug:");
        EXPECT_EQ(control<TButton>(box, u"pButton3")->Caption(), u"Cancel");
        control<TButton>(box, u"pButton1")->Click();
    });
    EXPECT_TRUE(debug_msg(u"Record 4 is damaged", 1));
    // Searched for and not compared as a whole, so that the report may carry more text around the
    // message.
    EXPECT_NE(text.find(u"Record 4 is damaged"), String::npos);
}

} // namespace
