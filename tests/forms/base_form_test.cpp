/*
 * Drives a form class and the free functions around it through creation, scaling, colouring, text
 * hooks, modal runs, timed waits, simulated clicks, focus, lookup and centring. A typical test
 * creates a TTestDialog, places controls on it with add, triggers one operation and compares the
 * resulting properties. The wait tests depend on messages being handled while a call blocks: a
 * timer started beforehand fires in the middle of the wait and changes the form under it. Message
 * boxes are read back from ui_->boxes, so an empty list means that nothing was reported. Colours,
 * hooks, screen resolution and the minimised state live outside the form, so they have to be set
 * before the call that reads them.
 */
#include "tests/forms/forms_fixture.h"

#include <chrono>

#include "forms/strings/string_resources.h"
#include "foundation/ui/program_hooks.h"
#include "platform/vcl/tcontainers.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/tlists.h"
#include "platform/vcl/tmenus.h"
#include "platform/vcl/vcl_testing.h"
#include "platform/vcl/window_messages.h"
#include "tests/support/base_form_peer.h"
#include "tests/support/form_control.h"

namespace {

using TBaseFormTest = TFormsTest;
using clock_type = std::chrono::steady_clock;

// Truncates to whole milliseconds, so 59.9 ms counts as 59. The steady clock keeps a change of the
// system time from upsetting the bounds.
long long ms_since(clock_type::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - start).count();
}

// Parent and owner are separate on purpose: the parent decides where the control sits and what its
// coordinates are relative to, the owner frees it. Controls inside a group box are still owned by
// the form, so tests need not delete them.
template <typename Control>
Control* add(TWinControl* parent, TComponent* owner, const char16_t* name, int left, int top, int width, int height) {
    auto* c = new Control(owner);
    c->SetName(name);
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    return c;
}

TEST_F(TBaseFormTest, TheBaseLayoutGivesSizeFontColourAndTheDelayTimer) {
    auto* form = create_form<TTestDialog>(nullptr);
    // 557 x 361 at 115 pixels per inch, read at the screen's 96.
    EXPECT_EQ(form->ClientWidth(), 465);
    // The conversion rounds to nearest: 361 x 96 / 115 = 301.4 gives 301, while 557 x 96 / 115 =
    // 464.97 gives 465, where truncation would give 464.
    EXPECT_EQ(form->ClientHeight(), 301);
    EXPECT_EQ(form->Color(), clBtnFace);
    EXPECT_EQ(form->Font()->Name(), u"MS Sans Serif");
    EXPECT_EQ(form->Font()->Height(), -10);
    EXPECT_TRUE(form->Font()->Style() & fsBold);
    EXPECT_EQ(form->Position(), poScreenCenter);
    // An assertion rather than an expectation, because the next line dereferences the timer.
    ASSERT_NE(control<TTimer>(form, u"pDelay"), nullptr);
    EXPECT_FALSE(control<TTimer>(form, u"pDelay")->Enabled());
    EXPECT_TRUE(TBaseFormPeer::delay_done(*form));
    EXPECT_EQ(TBaseFormPeer::send_index(*form), 1);
    EXPECT_FALSE(form->Ignoring());

    EXPECT_NE(RG_FIND_HANDLE, 0u);
    // Registering the same string again yields the same message number, so equality shows that the
    // global was registered under exactly this name. Zero would mean that registration failed.
    EXPECT_EQ(register_window_message(u"RG_FIND_HANDLE"), RG_FIND_HANDLE);
    EXPECT_EQ(register_window_message(u"RG_FIND_MENU"), RG_FIND_MENU);
    EXPECT_EQ(register_window_message(u"RG_RUN_MENU"), RG_RUN_MENU);
    EXPECT_EQ(register_window_message(u"RG_WTEXT_ASK"), RG_WTEXT_ASK);
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(TBaseFormTest, AShowScalesByTheResolutionOnceAndNotAt120) {
    auto* form = create_form<TTestDialog>(nullptr);
    auto* button = add<TButton>(form, form, u"pOk", 30, 60, 90, 24);
    form->Show();
    EXPECT_EQ(form->shows, 1);
    // The factor is 4/3, so the width goes from 465 to 620 and the button's left edge from 30 to
    // 40. A second scaling would give 826.
    const float f = 128.0f / 96.0f;
    EXPECT_EQ(form->Width(), static_cast<int>(465 * f));
    EXPECT_EQ(button->Left(), static_cast<int>(30 * f));
    form->Hide();
    form->Show();
    EXPECT_EQ(form->shows, 2);
    EXPECT_EQ(form->Width(), static_cast<int>(465 * f)); // shown again, not scaled again

    Screen->SetTestPixelsPerInch(120);
    auto* fine = create_form<TTestDialog>(nullptr);
    // Read from the form itself instead of using 465, since a layout created at 120 pixels per
    // inch has a different size.
    const int width = fine->Width();
    fine->Show();
    EXPECT_EQ(fine->Width(), width);
}

TEST_F(TBaseFormTest, ControlsScaleByTheirKind) {
    auto* form = create_form<TTestDialog>(nullptr);
    struct TCase {
        TControl* control;
        int font_size;
    };
    auto* button = add<TButton>(form, form, u"pButton", 10, 10, 100, 20);
    auto* label = add<TLabel>(form, form, u"pLabel", 10, 40, 50, 20);
    // With auto-sizing on, the label's width would follow its caption and the 50 set above could
    // not be checked.
    label->SetAutoSize(false);
    auto* edit = add<TEdit>(form, form, u"pEdit", 10, 70, 80, 20);
    auto* combo = add<TComboBox>(form, form, u"pCombo", 10, 100, 80, 20);
    // The combo box gets 10 because 10 x 1.25 = 12.5 tells rounding from truncation. A size of 9
    // gives 11.25, which ends as 11 either way.
    const TCase cases[] = {{button, 9}, {label, 9}, {edit, 9}, {combo, 10}};
    for (const TCase& c : cases)
        c.control->Font()->SetSize(c.font_size);
    for (const TCase& c : cases)
        scale_control(c.control, 1.25f);
    EXPECT_EQ(button->Width(), 135); // buttons grow by (f - 1) x 1.4 + 1 = 1.35
    EXPECT_EQ(button->Font()->Size(), 11);
    EXPECT_EQ(label->Font()->Size(), 11); // 11.25 truncated
    EXPECT_EQ(combo->Font()->Size(), 13); // 12.5 rounded away from zero
    // 50 x 1.25 = 62.5 is cut to 62: sizes are truncated even where a font size is rounded.
    EXPECT_EQ(label->Width(), 62);
    EXPECT_EQ(edit->Font()->Size(), 11);
    EXPECT_FALSE(edit->AutoSize());
    EXPECT_EQ(edit->Width(), 100);
    EXPECT_EQ(combo->Font()->Size(), 13);
    // The larger button factor applies to the width, not to the position: 10 x 1.25 = 12.5 is cut
    // to 12, whereas 1.35 would give 13.
    EXPECT_EQ(button->Top(), 12);
    EXPECT_EQ(label->Top(), 50);
}

TEST_F(TBaseFormTest, ARightJustifiedAutoSizedLabelScalesItsRightEdge) {
    // Fixed character cells make the label's width predictable: five letters of 8 pixels are 40,
    // whatever font is installed.
    TScopedFixedMetrics metrics(8, 15);
    auto* form = create_form<TTestDialog>(nullptr);
    auto* label = add<TLabel>(form, form, u"pLabel", 100, 10, 40, 15);
    label->SetAlignment(TAlignment::taRightJustify);
    label->SetCaption(u"abcde");
    // Set again after alignment and caption, since a right-justified label that sizes itself may
    // shift its left edge when its width changes.
    label->SetLeft(100);
    ASSERT_EQ(label->Width(), 40);
    scale_control(label, 1.5f);
    // The right edge 100 + 40 = 140 becomes 210, and the unchanged width of 40 puts the left edge
    // at 170. Scaling the left edge directly would give 150 and break the right alignment.
    EXPECT_EQ(label->Left(), 170);
    EXPECT_EQ(label->Width(), 40);
}

TEST_F(TBaseFormTest, GroupBoxesAndPagesAreResizedAndTheirControlsMoved) {
    auto* form = create_form<TTestDialog>(nullptr);
    auto* box = add<TGroupBox>(form, form, u"pBox", 20, 20, 200, 100);
    auto* inner = add<TEdit>(box, form, u"pInner", 10, 20, 60, 20);
    auto* deep = add<TGroupBox>(box, form, u"pDeep", 80, 20, 100, 60);
    // Called directly, without a Show. The outer box goes from 200 to 266 wide and from 20 to 26
    // at the left; its contents are scaled relative to the box, so the inner edit moves from 10 to
    // 13.
    form->ScaleWindow();
    const float f = 128.0f / 96.0f;
    EXPECT_EQ(box->Width(), static_cast<int>(200 * f));
    EXPECT_EQ(box->Left(), static_cast<int>(20 * f));
    EXPECT_EQ(inner->Left(), static_cast<int>(10 * f));
    // A group box inside a group box is moved, not resized.
    EXPECT_EQ(deep->Left(), static_cast<int>(80 * f));
    EXPECT_EQ(deep->Width(), 100);
}

TEST_F(TBaseFormTest, ShowColoursTheFormAndItsFieldsButNotThoseInGroups) {
    // The colours are globals that Show applies, so they must be set before it runs.
    set_colors(rgb_color(1, 2, 3), rgb_color(4, 5, 6));
    auto* form = create_form<TTestDialog>(nullptr);
    auto* edit = add<TEdit>(form, form, u"pEdit", 10, 10, 80, 20);
    auto* memo = add<TMemo>(form, form, u"pMemo", 10, 40, 80, 40);
    auto* box = add<TGroupBox>(form, form, u"pBox", 100, 10, 100, 100);
    auto* inner = add<TEdit>(box, form, u"pInner", 10, 20, 60, 20);
    form->Show();
    EXPECT_EQ(form->Color(), rgb_color(1, 2, 3));
    EXPECT_EQ(edit->Color(), rgb_color(4, 5, 6));
    EXPECT_EQ(memo->Color(), rgb_color(4, 5, 6));
    // The edit's parent is the group box, not the form, and it keeps the standard window colour.
    EXPECT_EQ(inner->Color(), clWindow);
    // Zero for both colours selects clWindow instead of black, which also takes this test's
    // colours out of the globals.
    set_colors(0, 0);
    EXPECT_EQ(back_coloR, clWindow);
    EXPECT_EQ(control_coloR, clWindow);
}

// A program hook that marks every text it sees and fills "*WHAT".
class TMarkingHooks : public TProgramHooks {
public:
    // The added mark counts calls: a text passed through twice would end in two marks and fail the
    // comparisons. Empty texts stay empty, so controls without a caption or hint gain none.
    void set_custom(TString& text) override {
        if (text.Contains(u"*WHAT"))
            text.Replace(u"*WHAT", u"Thing", 0, false);
        else if (!text.IsEmpty())
            text << u"!";
    }
};

TEST_F(TBaseFormTest, TheTextHookSeesCaptionsAndHintsByKind) {
    // The hooks are global, so the former ones are kept and put back on the last line. The checks
    // in between are expectations, which do not leave the test early, so that line is reached
    // after a failed one too.
    auto previous = set_program_hooks(std::make_unique<TMarkingHooks>());
    auto* form = create_form<TTestDialog>(nullptr);
    form->SetCaption(u"Title");
    auto* label = add<TLabel>(form, form, u"pLabel", 10, 10, 100, 40);
    label->SetAutoSize(false);
    label->SetCaption(u"*WHAT");
    label->Font()->SetHeight(-13);
    auto* button = add<TButton>(form, form, u"pButton", 10, 60, 80, 24);
    button->SetCaption(u"Go");
    button->SetHint(u"tip");
    auto* bit = add<TBitBtn>(form, form, u"pBit", 100, 60, 80, 24);
    bit->SetCaption(u"Pic");
    auto* combo = add<TComboBox>(form, form, u"pCombo", 10, 90, 80, 20);
    combo->SetHint(u"pick");
    // The item is in no menu; ownership by the form is its one link to it, and that is enough for
    // its caption to be processed.
    auto* item = new TMenuItem(form);
    item->SetCaption(u"Open");

    form->SetCustom();
    EXPECT_EQ(form->Caption(), u"Title!");
    EXPECT_EQ(button->Caption(), u"Go!");
    EXPECT_EQ(button->Hint(), u"tip!");
    EXPECT_EQ(bit->Caption(), u"Pic"); // a picture button is not a "TButton"
    EXPECT_EQ(combo->Hint(), u"pick!");
    EXPECT_EQ(item->Caption(), u"Open!");
    // "*WHAT" came back as one word: one line high (13 x 1.25 = 16), bottom edge kept.
    EXPECT_EQ(label->Caption(), u"Thing");
    EXPECT_EQ(label->Height(), 16);
    // The bottom edge was 10 + 40 = 50, so a height of 16 puts the top at 34.
    EXPECT_EQ(label->Top(), 34);
    set_program_hooks(std::move(previous));
}

TEST_F(TBaseFormTest, ExecuteRunsModelessOrModalAndExecuteDeletesAfterAModalRun) {
    auto* modeless = create_form<TTestDialog>(nullptr);
    const std::uint64_t modeless_serial = modeless->Serial();
    // A modeless run returns 1 straight away and leaves the form open, so the caller still has a
    // live form.
    EXPECT_EQ(execute(modeless, false), 1);
    EXPECT_TRUE(object_alive(modeless, modeless_serial));
    EXPECT_TRUE(modeless->Visible());

    auto* dialog = create_form<TTestDialog>(nullptr);
    // Taken before the run, because the dialog is gone afterwards and may no longer be asked.
    const std::uint64_t serial = dialog->Serial();
    auto* timer = new TTimer(dialog);
    timer->SetInterval(20);
    // The modal run blocks, so the result has to come from a timer armed beforehand. The timer is
    // owned by the dialog and goes with it.
    timer->OnTimer = [dialog, timer](TObject*) {
        timer->SetEnabled(false);
        dialog->SetModalResult(mrYes);
    };
    EXPECT_EQ(execute(dialog, true), mrYes);
    EXPECT_FALSE(object_alive(dialog, serial));
}

TEST_F(TBaseFormTest, TimeDelayWaitsAndReturnsAtOnceForNoTime) {
    auto* form = create_form<TTestDialog>(nullptr);
    auto start = clock_type::now();
    form->TimeDelay(0);
    form->TimeDelay(-5);
    // A generous bound: a machine under load is slow, but a negative time taken as a long
    // one would wait far longer.
    EXPECT_LT(ms_since(start), 2000);
    start = clock_type::now();
    form->TimeDelay(60);
    // 59 instead of 60 allows for the truncation in ms_since.
    EXPECT_GE(ms_since(start), 59);
    // A finished wait leaves the flag set and the timer off, the same idle state as in a new form.
    EXPECT_TRUE(TBaseFormPeer::delay_done(*form));
    EXPECT_FALSE(control<TTimer>(form, u"pDelay")->Enabled());
}

TEST_F(TBaseFormTest, NestedWaitsAllEndOnTheFirstTick) {
    auto* form = create_form<TTestDialog>(nullptr);
    auto* starter = new TTimer(form);
    starter->SetInterval(10);
    bool inner_done = false;
    // Runs inside the outer wait and starts a second one on the same form. The starter switches
    // itself off first; otherwise it would tick again during the inner wait and nest further.
    starter->OnTimer = [form, starter, &inner_done](TObject*) {
        starter->SetEnabled(false);
        form->TimeDelay(80);
        inner_done = true;
    };
    const auto start = clock_type::now();
    form->TimeDelay(20000);
    EXPECT_TRUE(inner_done);
    EXPECT_LT(ms_since(start), 10000); // the outer wait ended with the inner one, long before its time
}

TEST_F(TBaseFormTest, AWaitWhoseFormGoesMeanwhileEndsCleanly) {
    auto* other = create_form<TTestDialog>(nullptr);
    for (bool deferred : {false, true}) {
        auto* form = create_form<TTestDialog>(nullptr);
        const std::uint64_t serial = form->Serial();
        // Owned by the other form, so the timer survives while its own handler destroys the
        // waiting one.
        auto* killer = new TTimer(other);
        killer->SetInterval(15);
        killer->OnTimer = [form, killer, deferred](TObject*) {
            killer->SetEnabled(false);
            if (deferred)
                form->Free();
            else
                destroy_object(form);
        };
        const auto start = clock_type::now();
        form->TimeDelay(20000);
        EXPECT_LT(ms_since(start), 10000);
        // Free may leave the deletion to the message loop, so pending messages are handled before
        // the form is checked. From here on the pointer serves as an identity together with the
        // serial and is not dereferenced.
        Application->ProcessMessages();
        EXPECT_FALSE(object_alive(form, serial));
        destroy_object(killer);
    }
}

TEST_F(TBaseFormTest, TdelayWithoutAMainWindowReturnsAtOnce) {
    const auto start = clock_type::now();
    // A real wait would take twenty seconds and exceed the bound of ten.
    main_tdelay(20000);
    EXPECT_LT(ms_since(start), 10000);
}

TEST_F(TBaseFormTest, ADelayedClickOfAMinimisedProgramClicksWithoutMovingThePointer) {
    auto* form = create_form<TTestDialog>(nullptr);
    auto* button = add<TButton>(form, form, u"pGo", 20, 20, 80, 24);
    int clicks = 0;
    button->OnClick = [&clicks](TObject*) { ++clicks; };
    form->Show();
    Mouse->SetCursorPos({5, 5});
    // Must precede DelayClick, which picks its timer interval when called: 100 ms here in place of
    // the 2000 asked for.
    Application->Minimize();
    form->DelayClick(button, 2000);
    EXPECT_EQ(control<TTimer>(form, u"pAutoClick")->Interval(), 100u);
    EXPECT_TRUE(wait_until([&clicks] { return clicks == 1; }, 20000));
    EXPECT_EQ(Mouse->CursorPos(), (TPoint{5, 5}));
    // The minimised state belongs to the application, not to this form, so it is undone here.
    Application->Restore();
}

TEST_F(TBaseFormTest, ClickButtonMovesThePointerToTheButtonFirst) {
    auto* form = create_form<TTestDialog>(nullptr);
    auto* button = add<TButton>(form, form, u"pGo", 20, 20, 80, 24);
    int clicks = 0;
    button->OnClick = [&clicks](TObject*) { ++clicks; };
    form->Show();
    // Lets the messages caused by Show be handled before the button's screen rectangle is read.
    Application->ProcessMessages();
    TRect r;
    ASSERT_TRUE(window_rect(button->Handle(), r));
    form->ClickButton(button); // waits a second with the pointer on the button
    EXPECT_EQ(Mouse->CursorPos(), (TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}));
    EXPECT_EQ(clicks, 0); // posted, not yet delivered
    Application->ProcessMessages();
    EXPECT_EQ(clicks, 1);
}

TEST_F(TBaseFormTest, SetFocusExplainsWhyAControlCannotTakeTheFocus) {
    auto* form = create_form<TTestDialog>(nullptr);
    auto* box = add<TGroupBox>(form, form, u"pBox", 10, 10, 200, 200);
    auto* edit = add<TEdit>(box, form, u"pName", 10, 20, 80, 20);
    form->Show();
    Application->ProcessMessages();
    EXPECT_TRUE(set_focus(edit, true));
    EXPECT_FALSE(set_focus(nullptr, true));

    // An edit hidden by its own flag fails silently, while one blocked by its parent is reported.
    // Capital DISABLED means the parent is disabled, lower case the edit itself. The last case
    // equals the first except for the name, and the name alone suppresses the report.
    struct TCase {
        bool box_visible, box_enabled, own_visible, own_enabled;
        const char16_t* name;
        const char16_t* report; // null: no report
    } cases[] = {
        {false, true, true, true, u"pName", u"Cannot move focus to: pName\nbecause it is invisible"},
        {true, false, true, true, u"pName", u"Cannot move focus to: pName\nbecause it is DISABLED"},
        {true, true, true, false, u"pName", u"Cannot move focus to: pName\nbecause it is disabled"},
        {false, true, true, false, u"pName", u"Cannot move focus to: pName\nbecause it is invisible and disabled"},
        {true, true, false, true, u"pName", nullptr},
        {false, true, true, true, u"pAmountBox", nullptr},
    };
    for (const TCase& c : cases) {
        ui_->boxes.clear();
        // Each case sets all four flags and the name, so nothing carries over from the case
        // before.
        box->SetVisible(c.box_visible);
        box->SetEnabled(c.box_enabled);
        edit->SetVisible(c.own_visible);
        edit->SetEnabled(c.own_enabled);
        edit->SetName(c.name);
        EXPECT_FALSE(set_focus(edit, true));
        if (c.report) {
            // Stops the test if there is no box, since the next line reads the first one. That
            // line searches for the report within the text, so the box may hold more than it.
            ASSERT_EQ(ui_->boxes.size(), 1u) << to_utf8(c.report);
            EXPECT_NE(ui_->boxes[0].text.find(c.report), std::u16string::npos) << to_utf8(ui_->boxes[0].text);
        } else {
            EXPECT_TRUE(ui_->boxes.empty());
        }
    }
}

TEST_F(TBaseFormTest, FindControlMatchesClassIgnoringCaseAndNameByCode) {
    auto* form = create_form<TTestDialog>(nullptr);
    auto* label = add<TLabel>(form, form, u"pKeyLabel", 10, 10, 50, 15);
    auto* edit = add<TEdit>(form, form, u"pKey", 10, 30, 50, 20);
    auto* box = add<TGroupBox>(form, form, u"pBox", 100, 10, 100, 100);
    add<TEdit>(box, form, u"pKeyInner", 10, 20, 50, 20);
    EXPECT_EQ(find_control(form, u"tedit", u"pKey", 4), edit);
    // With code 2 the shorter pKey is enough to find pKeyLabel. The class decides between the two
    // controls, as an edit is named pKey as well.
    EXPECT_EQ(find_control(form, u"TLabel", u"pKey", 2), label);
    EXPECT_EQ(form->FindControl(u"TEdit", u"pKeyIn", 2), nullptr); // not a direct child
    EXPECT_EQ(find_control(form, u"TMemo", u"pKey", 4), nullptr);
    EXPECT_TRUE(ui_->boxes.empty());
    // The edit is a direct child of the box, yet the search is refused because the box is not a
    // form. That is reported, unlike the plain misses above, hence the check for no boxes just
    // before.
    EXPECT_EQ(find_control(box, u"TEdit", u"pKeyInner", 4), nullptr);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_NE(ui_->boxes[0].text.find(u"find_control() called for: TGroupBox"), std::u16string::npos);
}

TEST_F(TBaseFormTest, CenterControlsCentresTheVisibleOnes) {
    auto* form = create_form<TTestDialog>(nullptr);
    form->SetClientWidth(400);
    form->SetClientHeight(300);
    auto* a = add<TButton>(form, form, u"pA", 10, 10, 50, 20);
    auto* b = add<TButton>(form, form, u"pB", 110, 50, 50, 20);
    auto* hidden = add<TButton>(form, form, u"pHidden", 390, 290, 50, 20);
    hidden->SetVisible(false);
    form->CenterControls();
    // The box 10..160 x 10..70 of the visible ones moves to the middle; the hidden one
    // moves with it.
    EXPECT_EQ(a->Left(), 400 - (b->Left() + b->Width()));
    EXPECT_EQ(a->Top(), 300 - (b->Top() + b->Height()));
    EXPECT_EQ(b->Left() - a->Left(), 100);
    // The old distance 390 - 10 = 380 is kept. Had the hidden button counted, the box would have
    // reached 440 and the visible ones would sit off centre.
    EXPECT_EQ(hidden->Left() - a->Left(), 380);
}

} // namespace
