#include "tests/forms/forms_fixture.h"

#include "forms/dialogs/blink_dialog.h"
#include "forms/main/move_mouse.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/tlists.h"
#include "platform/vcl/vcl_testing.h"
#include "tests/support/form_control.h"
#include "tests/support/layout_check.h"

namespace {

class TBlinkTest : public TFormsTest {
protected:
    void SetUp() override {
        TFormsTest::SetUp();
        dialog = create_form<TBlinkMsgDialog>(nullptr);
        dialog->Show();
    }
    // Runs the timer's ticks by hand until it stops; the number of ticks.
    int run_ticks(std::vector<bool>* shown = nullptr) {
        int ticks = 0;
        while (control<TTimer>(dialog, u"pTimer")->Enabled() && ticks < 100) {
            const unsigned interval = control<TTimer>(dialog, u"pTimer")->Interval();
            EXPECT_EQ(interval, control<TLabel>(dialog, u"pMessage")->Visible() ? 250u : 150u);
            dialog->TimeOut(control<TTimer>(dialog, u"pTimer"));
            ++ticks;
            if (shown)
                shown->push_back(control<TLabel>(dialog, u"pMessage")->Visible());
        }
        return ticks;
    }
    TBlinkMsgDialog* dialog = nullptr;
};

TEST_F(TBlinkTest, TheLineBlinksSevenTimesAndEndsShown) {
    EXPECT_EQ(control<TLabel>(dialog, u"pMessage")->Caption(), u"");
    dialog->BlinkMsg(u"Choose a key first");
    EXPECT_EQ(control<TLabel>(dialog, u"pMessage")->Caption(), u"Choose a key first");
    EXPECT_EQ(ui_->beeps, std::vector<unsigned>{0});
    std::vector<bool> shown;
    EXPECT_EQ(run_ticks(&shown), 15);
    EXPECT_TRUE(control<TLabel>(dialog, u"pMessage")->Visible());
    // A bare test dialog of the message line and two buttons as they stand: its bands and
    // its buttons are no fault. Looked at once the line has stopped blinking: the look runs the
    // loop, and on a busy machine the dialog's own timer would take a tick from the count.
    expect_finished_look(dialog, "blink_dialog", "blink_dialog.png", {}, 0);
    int hidden = 0;
    for (bool s : shown)
        hidden += s ? 0 : 1;
    EXPECT_EQ(hidden, 7);
}

TEST_F(TBlinkTest, EmptyTextOnlyClearsAndWideTextsTurnRegularForGood) {
    dialog->BlinkMsg(u"");
    EXPECT_FALSE(control<TTimer>(dialog, u"pTimer")->Enabled());
    EXPECT_TRUE(ui_->beeps.empty());
    const String wide(80, u'W'); // wider than 9/10 of the line at the fixed metrics
    dialog->BlinkMsg(wide.c_str());
    EXPECT_EQ(control<TLabel>(dialog, u"pMessage")->Font()->Style() & fsBold, 0u);
    run_ticks();
    dialog->BlinkMsg(u"short");
    EXPECT_EQ(control<TLabel>(dialog, u"pMessage")->Font()->Style() & fsBold, 0u);
}

TEST_F(TBlinkTest, AControlBlinksInsteadAndStopsShown) {
    auto* edit = new TEdit(dialog);
    edit->SetParent(dialog);
    dialog->BlinkControl(edit);
    dialog->TimeOut(nullptr);
    EXPECT_FALSE(edit->Visible());
    dialog->BlinkControl(nullptr);
    EXPECT_FALSE(control<TTimer>(dialog, u"pTimer")->Enabled());
    EXPECT_TRUE(edit->Visible());
    dialog->BlinkControl(edit);
    EXPECT_EQ(run_ticks(), 9);
    EXPECT_TRUE(edit->Visible());
}

TEST_F(TBlinkTest, AfterTheBlinkThePointerGoesOntoAFocusedCheckList) {
    auto* list = new TCheckListBox(dialog);
    list->SetParent(dialog);
    list->SetBounds(20, 20, 120, 80);
    list->SetFocus();
    ASSERT_TRUE(wait_until([&] { return list->Focused(); }, 60000));
    TRect r;
    ASSERT_TRUE(window_rect(list->Handle(), r));
    Mouse->SetCursorPos({r.Left + 3, r.Top + 3});
    dialog->BlinkMsg(u"Tick at least one");
    run_ticks();
    EXPECT_EQ(Mouse->CursorPos(), (TPoint{r.Left + 3, r.Top + 3})); // inside: left alone
    Mouse->SetCursorPos({r.Right + 50, r.Bottom + 50});
    dialog->BlinkMsg(u"Tick at least one");
    run_ticks();
    EXPECT_EQ(Mouse->CursorPos(), (TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}));
}

TEST_F(TBlinkTest, EscapeCancelsWithTwo) {
    dialog->Hide();
    auto* modal = create_form<TBlinkMsgDialog>(nullptr);
    TTimer escape(nullptr);
    escape.SetInterval(5);
    escape.OnTimer = [&](TObject*) {
        if (modal->Showing()) {
            escape.SetEnabled(false);
            press_key(modal, VK_ESCAPE);
        }
    };
    escape.SetEnabled(true);
    EXPECT_EQ(modal->ShowModal(), 2);
    destroy_object(modal);
}

} // namespace
