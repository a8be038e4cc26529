#include "tests/forms/forms_fixture.h"

#include "forms/balloon/balloon_hints.h"
#include "forms/text/layout_measures.h"
#include "foundation/diag/message_table.h"
#include "platform/vcl/painted_shape.h"
#include "platform/vcl/shown_pixels.h"
#include "platform/vcl/tcontainers.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/vcl_testing.h"
#include "tests/support/balloon_room_check.h"
#include "tests/support/base_form_peer.h"
#include "tests/support/form_control.h"
#include "tests/support/layout_check.h"

namespace {

// Every character 7 wide and every line 15 high (the fixture's metrics): "Hi" with the close
// mark is 14 characters, a label 98 x 15, so the box needs 114 x 51 above or below its tip.
constexpr int TEXT_W = 98;
constexpr int TEXT_H = 15;

class TBalloonTest : public TFormsTest {
protected:
    void SetUp() override {
        TFormsTest::SetUp();
        // At 120 pixels per inch a show leaves every size as it was placed.
        Screen->SetTestPixelsPerInch(120);
        OBJ_GAP = 3;
        form = create_form<TTestDialog>(nullptr);
        form->SetClientWidth(500);
        form->SetClientHeight(320);
    }
    template <typename Control>
    Control* add(const char16_t* name, int left, int top, int width, int height, TWinControl* parent = nullptr) {
        auto* c = new Control(form);
        c->SetName(name);
        c->SetParent(parent ? parent : form);
        c->SetBounds(left, top, width, height);
        return c;
    }
    // Focus moves through the window system's events.
    static bool gets_focus(TWinControl* control) {
        return wait_until([control] { return control->Focused(); }, 60000);
    }
    void show_focused(TWinControl* control) {
        form->Show();
        control->SetFocus();
        ASSERT_TRUE(gets_focus(control));
    }
    TBalloonPoint tip() const { return TBaseFormPeer::balloon_points(*form)[1]; }
    bool shown() const { return form->BalloonShown(); }

    TTestDialog* form = nullptr;
};

TEST_F(TBalloonTest, EachShapePlacesTheTextAndPointerAroundTheTip) {
    struct TCase {
        TBalloonShape shape;
        int x, y, shift;
        TBalloonShape placed;
        int left, top;
        TBalloonPoint base_start, tip, base_end;
    } cases[] = {
        // the shift moves the tip when the box still fits
        {1, 100, 100, 5, 1, 113, 57, {113, 79}, {105, 100}, {129, 79}},
        {2, 200, 100, -5, 2, 89, 57, {187, 79}, {195, 100}, {171, 79}},
        {3, 200, 100, -5, 3, 89, 128, {187, 121}, {195, 100}, {171, 121}},
        {4, 100, 100, 5, 4, 113, 128, {113, 121}, {105, 100}, {129, 121}},
        {0, 100, 100, 5, 0, 113, 57, {105, 100}, {105, 100}, {105, 100}},
        // placed without the fit tests and without the shift, then drawn as shape 1
        {5, 2, 2, 9, 1, 10, -41, {10, -19}, {2, 2}, {26, -19}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.shape);
        ASSERT_TRUE(form->ShowBalloon(u"Hi", c.shape, c.x, c.y, c.shift));
        ASSERT_NE(TBaseFormPeer::balloon_label(*form), nullptr);
        EXPECT_EQ(TBaseFormPeer::balloon_label(*form)->Name(), u"pBalloonText");
        EXPECT_EQ(TBaseFormPeer::balloon_label(*form)->Caption(), u"Hi     [Close]");
        EXPECT_EQ(TBaseFormPeer::balloon_label(*form)->Width(), TEXT_W);
        EXPECT_EQ(TBaseFormPeer::balloon_shape(*form), c.placed);
        EXPECT_EQ(TBaseFormPeer::balloon_label(*form)->Left(), c.left);
        EXPECT_EQ(TBaseFormPeer::balloon_label(*form)->Top(), c.top);
        EXPECT_EQ(TBaseFormPeer::balloon_label(*form)->Color(), clInfoBk);
        EXPECT_FALSE(TBaseFormPeer::balloon_label(*form)->Font()->Style() & fsBold);
        const TBalloonPoint* p = TBaseFormPeer::balloon_points(*form);
        EXPECT_EQ(std::make_pair(p[0].x, p[0].y), std::make_pair(c.base_start.x, c.base_start.y));
        EXPECT_EQ(std::make_pair(p[1].x, p[1].y), std::make_pair(c.tip.x, c.tip.y));
        EXPECT_EQ(std::make_pair(p[2].x, p[2].y), std::make_pair(c.base_end.x, c.base_end.y));
        EXPECT_TRUE(shown());
    }
}

TEST_F(TBalloonTest, FitTestsKeepTheBoxOffTheFormsEdges) {
    // The whole box, its margin beyond the text included, within the client area.
    const int W = form->ClientWidth();
    const int H = form->ClientHeight();
    const int rise = TEXT_H + 8 + 28;
    const int w = TEXT_W + 16;
    struct TCase {
        TBalloonShape shape;
        int x, y, shift;
        bool fits;
        int tip_x; // where the tip ends when it fits
    } cases[] = {
        {1, 100, OBJ_GAP + rise, 0, true, 100},
        {1, 100, OBJ_GAP + rise - 1, 0, false, 0},
        {2, 200, OBJ_GAP + rise - 1, 0, false, 0},
        {3, 200, H - OBJ_GAP - rise, 0, true, 200},
        {4, 100, H - OBJ_GAP - rise + 1, 0, false, 0},
        {1, W - OBJ_GAP - w, 100, 5, true, W - OBJ_GAP - w}, // fits, but not with the shift
        {4, W - OBJ_GAP - w + 1, 100, 0, false, 0},
        {0, W - OBJ_GAP - w + 1, 100, 0, false, 0},
        {2, OBJ_GAP + w, 100, -5, true, OBJ_GAP + w},
        {3, OBJ_GAP + w - 1, 100, 0, false, 0},
        {6, 200, 200, 0, false, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "shape " << c.shape << " at " << c.x << "," << c.y);
        ui_->beeps.clear();
        EXPECT_EQ(form->ShowBalloon(u"Hi", c.shape, c.x, c.y, c.shift), c.fits);
        EXPECT_EQ(shown(), c.fits);
        if (c.fits) {
            EXPECT_EQ(tip().x, c.tip_x);
            EXPECT_EQ(ui_->beeps, std::vector<unsigned>{0x20});
        } else {
            EXPECT_TRUE(ui_->beeps.empty());
        }
    }
}

TEST_F(TBalloonTest, TheDisplayTimeGrowsWithTheTextAndTheDelayTimerRunsIt) {
    struct TCase {
        int length;
        unsigned ms;
    } cases[] = {{0, 1000}, {14, 1000}, {29, 2000}, {30, 3000}};
    for (const TCase& c : cases) {
        const String text(static_cast<size_t>(c.length), u'x');
        ASSERT_TRUE(form->ShowBalloon(text.c_str(), 5, 100, 100, 0));
        EXPECT_EQ(control<TTimer>(form, u"pDelay")->Interval(), c.ms) << c.length;
        EXPECT_TRUE(control<TTimer>(form, u"pDelay")->Enabled());
        EXPECT_FALSE(TBaseFormPeer::delay_done(*form));
    }
    // The delay timer's tick closes the balloon and ends the wait.
    form->pDelayTimer(control<TTimer>(form, u"pDelay"));
    EXPECT_FALSE(shown());
    EXPECT_FALSE(control<TTimer>(form, u"pDelay")->Enabled());
    EXPECT_TRUE(TBaseFormPeer::delay_done(*form));
}

TEST_F(TBalloonTest, AtAControlTheMiddleIsTriedAboveThenBelowAndShape5IsTheLastResort) {
    auto* middle = add<TEdit>(u"pMiddle", 150, 150, 100, 20);
    auto* top_row = add<TEdit>(u"pTop", 150, 10, 100, 20);
    auto* corner = add<TEdit>(u"pCorner", 5, 5, 30, 20);
    auto* check = add<TCheckBox>(u"pCheck", 150, 250, 200, 20);
    auto* group = add<TGroupBox>(u"pGroup", 300, 100, 150, 100);
    auto* inner = add<TEdit>(u"pInner", 20, 50, 60, 20, group);
    String tall;
    for (int i = 0; i < 30; ++i)
        tall += u"line\n";
    tall += u"end";
    struct TCase {
        const char16_t* text;
        TControl* control;
        bool above_first;
        TBalloonShape shape;
        TBalloonPoint tip;
    } cases[] = {
        // middle at 200, shift min(50, 10) x 4 / 5 = 8 toward the box
        {u"Hi", middle, true, 1, {208, 150}},
        {u"Hi", middle, false, 3, {192, 170}},
        // nothing fits above the top row: below, extending left first
        {u"Hi", top_row, true, 3, {192, 30}},
        // a text higher than the form fits nowhere: shape 5 at the top-left corner
        {tall.c_str(), corner, true, 1, {5, 5}},
        // a check box is aimed at by its box: the span is its height
        {u"Hi", check, true, 1, {168, 250}},
        // inside a group box the box's position is added
        {u"Hi", inner, true, 1, {358, 150}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(to_utf8(c.control->Name()));
        form->ShowBalloon(c.text, c.control, c.above_first);
        EXPECT_TRUE(shown());
        EXPECT_EQ(TBaseFormPeer::balloon_shape(*form), c.shape);
        EXPECT_EQ(std::make_pair(tip().x, tip().y), std::make_pair(c.tip.x, c.tip.y));
    }
    EXPECT_EQ(get_left(inner), 320);
    EXPECT_EQ(get_top(inner), 150);
    EXPECT_EQ(get_left(group), 300);

    // One try in a given shape; any shape other than 1 to 3 is taken as 4.
    form->ShowBalloon(u"Hi", middle, TBalloonShape{7});
    EXPECT_EQ(TBaseFormPeer::balloon_shape(*form), 4);
    EXPECT_EQ(std::make_pair(tip().x, tip().y), std::make_pair(208, 170));
    form->ShowBalloon(u"Hi", middle, TBalloonShape{2});
    EXPECT_EQ(TBaseFormPeer::balloon_shape(*form), 2);
    EXPECT_EQ(std::make_pair(tip().x, tip().y), std::make_pair(192, 150));

    // Nothing for a null or hidden control, and the balloon shown stays.
    middle->SetVisible(false);
    form->ShowBalloon(u"gone", middle, true);
    form->ShowBalloon(u"gone", nullptr, true);
    EXPECT_TRUE(shown());
    EXPECT_EQ(TBaseFormPeer::balloon_label(*form)->Caption(), u"Hi     [Close]");
}

TEST_F(TBalloonTest, TheOverlapTestMirrorsEveryShapeOntoOne) {
    // Tip at (300, 200) without a shift: the box starts at the tip's x and ends 20 pixels
    // short of its y; the pointer reaches 24 pixels across.
    struct TCase {
        TBalloonShape shape;
        int sx, sy; // the direction of the box from the tip
    } cases[] = {{1, 1, -1}, {2, -1, -1}, {3, -1, 1}, {4, 1, 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.shape);
        ASSERT_TRUE(form->ShowBalloon(u"Hi", c.shape, 300, 200, 0));
        const auto point = [&](int dx, int dy) {
            const int x = 300 + c.sx * dx;
            const int y = 200 + c.sy * dy;
            return form->Overlaps(x, y, x, y);
        };
        EXPECT_TRUE(point(4, 4));    // in the pointer
        EXPECT_FALSE(point(12, 4));  // beside it, between box and tip
        EXPECT_TRUE(point(40, 30));  // in the box
        EXPECT_FALSE(point(4, -2));  // beyond the tip
        EXPECT_FALSE(point(-4, 30)); // on the far side of the box
        // A line across the box meets it though neither end does.
        EXPECT_TRUE(form->Overlaps(300 + c.sx * 50, 200 + c.sy * 60, 300 + c.sx * 50, 200 + c.sy * 10));
    }
}

TEST_F(TBalloonTest, WhatTheBalloonCoversIsHiddenUntilItCloses) {
    auto* target = add<TEdit>(u"pTarget", 150, 200, 100, 20);
    auto* cover = add<TEdit>(u"pCover", 216, 152, 30, 20);
    auto* label = add<TLabel>(u"pNote", 250, 160, 20, 15);
    auto* beside = add<TEdit>(u"pBeside", 260, 185, 40, 10); // below the box, right of the pointer
    auto* pages = add<TPageControl>(u"pPages", 300, 140, 100, 60);
    auto* far = add<TEdit>(u"pFar", 10, 10, 50, 20);
    auto* part = add<TEdit>(u"pPart", 160, 120, 60, 40); // across the box's top left corner
    auto* sheet = add<TMemo>(u"pSheet", 0, 0, 500, 320); // the balloon lies wholly on it
    show_focused(cover);

    form->ShowBalloon(u"Hi", target, true);
    ASSERT_EQ(std::make_pair(tip().x, tip().y), std::make_pair(208, 200));
    // Under the box wholly: hidden.
    EXPECT_FALSE(cover->Visible());
    EXPECT_FALSE(label->Visible());
    // Under it in part, or lying under the whole balloon: hidden whole as well, so no half
    // of a caption or a box stays in view beside the balloon.
    for (TControl* c : {static_cast<TControl*>(part), static_cast<TControl*>(sheet)}) {
        EXPECT_FALSE(c->Visible()) << to_utf8(c->Name());
        EXPECT_FALSE(has_shape_cut(c)) << to_utf8(c->Name());
    }
    EXPECT_FALSE(has_shape_cut(cover));
    EXPECT_FALSE(has_shape_cut(beside));
    EXPECT_TRUE(target->Visible());
    EXPECT_TRUE(beside->Visible());
    EXPECT_TRUE(pages->Visible());
    EXPECT_TRUE(far->Visible());
    EXPECT_EQ(TBaseFormPeer::refocus_control(*form), cover);
    // Entry i belongs to child i - 1.
    const std::vector<TControl*> hidden_list = TBaseFormPeer::hidden_controls(*form);
    ASSERT_EQ(static_cast<int>(hidden_list.size()), form->ControlCount());
    for (int i = 1; i <= form->ControlCount(); ++i) {
        TControl* child = form->Controls(i - 1);
        const bool hidden = child == cover || child == label || child == part || child == sheet;
        EXPECT_EQ(hidden_list[i - 1], hidden ? child : nullptr) << to_utf8(child->Name());
    }

    // A second balloon first brings back what the first one hid, whole.
    form->ShowBalloon(u"Hi", far, true);
    EXPECT_TRUE(cover->Visible());
    EXPECT_TRUE(label->Visible());
    EXPECT_FALSE(has_shape_cut(part));
    EXPECT_TRUE(gets_focus(cover));

    // Clicking the text closes the balloon; the hidden control that had the focus gets it back.
    form->ShowBalloon(u"Hi", target, true);
    ASSERT_FALSE(cover->Visible());
    click_at(TBaseFormPeer::balloon_label(*form));
    EXPECT_FALSE(shown());
    EXPECT_TRUE(cover->Visible());
    EXPECT_TRUE(sheet->Visible());
    EXPECT_FALSE(has_shape_cut(sheet));
    EXPECT_TRUE(gets_focus(cover));
    EXPECT_EQ(TBaseFormPeer::refocus_control(*form), nullptr);

    // ... unless it was disabled meanwhile.
    form->ShowBalloon(u"Hi", target, true);
    cover->SetEnabled(false);
    form->BalloonClicked(form);
    Application->ProcessMessages();
    EXPECT_TRUE(cover->Visible());
    EXPECT_FALSE(cover->Focused());
}

// A balloon in room of its own: where every placement at the control would cover another
// control, the rows below the control's move down for it and come back when it goes; where a
// placement covers nothing, it takes that one and nothing moves; a control inside another
// (a group box) gets the ordinary balloon.
TEST_F(TBalloonTest, ABalloonInRoomCoversNothingAndGivesItsRoomBack) {
    auto* above = add<TEdit>(u"pAbove", 10, 10, 200, 21);
    auto* caption = add<TLabel>(u"pCaption", 10, 40, 480, 15);
    auto* target = add<TEdit>(u"pTarget", 10, 70, 200, 21);
    auto* beside = add<TButton>(u"pBeside", 220, 69, 60, 23); // a pixel taller than the box
    auto* next = add<TEdit>(u"pNext", 10, 100, 480, 21);
    auto* bottom = add<TButton>(u"pBottom", 10, 280, 80, 25);
    show_focused(next);
    const TFormLook before = look_of(*form);

    form->ShowBalloonFocusInRoom(u"Hi", target);
    expect_nothing_covered(*form, before);
    EXPECT_TRUE(gets_focus(target));
    // The row below the target's and the form grow by what the box needs below the row's
    // lowest control (the button), with the gap to the next row.
    const int room = 70 + 21 + BALLOON_TEXT_GAP + TEXT_H + BALLOON_MARGIN + OBJ_GAP - 100;
    EXPECT_EQ(next->Top(), 100 + room);
    EXPECT_EQ(bottom->Top(), 280 + room);
    EXPECT_EQ(form->ClientHeight(), 320 + room);
    EXPECT_EQ(above->Top(), 10);
    EXPECT_EQ(caption->Top(), 40);
    EXPECT_EQ(target->Top(), 70);
    EXPECT_EQ(beside->Top(), 69);
    EXPECT_EQ(tip().y, 70 + 21) << "the pointer touches the target's bottom";
    control<TTimer>(form, u"pDelay")->Tick();
    expect_look_back(*form, before);

    // Given back also when another balloon replaces it.
    form->ShowBalloonInRoom(u"Hi", target);
    ASSERT_GT(next->Top(), 100);
    form->ShowBalloon(u"Hi", above, true);
    EXPECT_EQ(next->Top(), 100);
    EXPECT_EQ(form->ClientHeight(), 320);
    form->BalloonClicked(nullptr);

    // Room there is already: below the lowest row nothing moves.
    const TFormLook unchanged = look_of(*form);
    form->ShowBalloonInRoom(u"Hi", next);
    expect_nothing_covered(*form, unchanged);
    EXPECT_EQ(form->ClientHeight(), 320);
    form->BalloonClicked(nullptr);
    expect_look_back(*form, unchanged);

    // Inside a group box: the ordinary placement, which hides what it covers.
    auto* group = add<TGroupBox>(u"pGroup", 300, 130, 190, 120);
    auto* inner = add<TEdit>(u"pInner", 10, 20, 100, 21, group);
    auto* over = add<TEdit>(u"pOver", 310, 104, 100, 21);
    form->ShowBalloonInRoom(u"Hi", inner);
    EXPECT_TRUE(shown());
    EXPECT_EQ(form->ClientHeight(), 320);
    EXPECT_FALSE(over->Visible() && form->Overlaps(over));
}

TEST_F(TBalloonTest, FocusingBalloonsOnlyForShownAndEnabledControls) {
    auto* target = add<TEdit>(u"pTarget", 150, 200, 100, 20);
    auto* cover = add<TEdit>(u"pCover", 216, 152, 30, 20);
    auto* other = add<TEdit>(u"pOther", 10, 10, 50, 20);
    show_focused(other);

    target->SetEnabled(false);
    form->ShowBalloonFocus(u"Type a key", target);
    EXPECT_EQ(TBaseFormPeer::balloon_label(*form), nullptr);
    Application->ProcessMessages();
    EXPECT_TRUE(other->Focused());

    target->SetEnabled(true);
    form->ShowBalloonFocus(u"Type a key", target);
    EXPECT_TRUE(shown());
    // Asked before the wait for the focus, which a busy machine may let last past the
    // balloon's time.
    EXPECT_FALSE(cover->Visible());
    EXPECT_TRUE(gets_focus(target));

    // A control that only the balloon keeps hidden can be pointed at: the balloon closes first.
    form->ShowBalloonFocus(u"Here", cover);
    EXPECT_TRUE(cover->Visible());
    EXPECT_TRUE(gets_focus(cover));
    EXPECT_EQ(TBaseFormPeer::balloon_label(*form)->Caption(), u"Here     [Close]");

    // set_focus with its retry flag closes the balloon that hides the control.
    form->ShowBalloon(u"Hi", target, true);
    ASSERT_FALSE(cover->Visible());
    EXPECT_TRUE(set_focus(cover, true));
    EXPECT_FALSE(shown());
    EXPECT_TRUE(gets_focus(cover));
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(TBalloonTest, MessageTableTextsAndTheFreeHelper) {
    emsG.Stretch(394, 274);
    emsG[314] = u"Caps Lock is on";
    emsG[313] = u"Type 12 hours or less";
    auto* edit = add<TEdit>(u"pPassword", 150, 200, 100, 20);
    form->ShowBalloon(314, edit);
    EXPECT_EQ(TBaseFormPeer::balloon_label(*form)->Caption(), u"Caps Lock is on     [Close]");
    EXPECT_EQ(control<TTimer>(form, u"pDelay")->Interval(), 2000u);
    EXPECT_EQ(TBaseFormPeer::balloon_shape(*form), 1);
    form->ShowBalloon(313, edit, TBalloonShape{4});
    EXPECT_EQ(TBaseFormPeer::balloon_label(*form)->Caption(), u"Type 12 hours or less     [Close]");
    EXPECT_EQ(TBaseFormPeer::balloon_shape(*form), 4);
    form->BalloonClicked(nullptr);
    show_balloon(314, edit);
    EXPECT_TRUE(shown());
    EXPECT_EQ(TBaseFormPeer::balloon_label(*form)->Caption(), u"Caps Lock is on     [Close]");
    emsG.Destroy();
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(TBalloonTest, AWaitStartedUnderABalloonTakesOverTheTimerAndClosesIt) {
    auto* edit = add<TEdit>(u"pEdit", 150, 200, 100, 20);
    form->ShowBalloon(u"Hi", edit, true);
    ASSERT_TRUE(shown());
    form->TimeDelay(20);
    EXPECT_FALSE(shown());
    EXPECT_TRUE(TBaseFormPeer::delay_done(*form));
}

TEST_F(TBalloonTest, TheFormPaintsTheBoxAndAnOpenPointer) {
    auto* target = add<TEdit>(u"pTarget", 150, 200, 100, 20);
    form->Show();
    TShownPixels before;
    ASSERT_TRUE(grab_shown_pixels(form, before));
    const TColor background = before.At(220, 183);
    const TColor info = shown_color(clInfoBk);
    ASSERT_NE(background, info);

    form->ShowBalloon(u"Hi", target, true);
    hold_balloon(form);
    // Relations, not places: the text lies inside the form and above the control, so the
    // box never covers it, and the pointer below the box reaches down toward the control.
    const int x = TBaseFormPeer::balloon_label(*form)->Left();
    const int y = TBaseFormPeer::balloon_label(*form)->Top();
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    EXPECT_LE(x + TBaseFormPeer::balloon_label(*form)->Width(), form->ClientWidth());
    EXPECT_LT(y + TBaseFormPeer::balloon_label(*form)->Height(), target->Top());
    // A bare test dialog with one box: its empty bands are no fault.
    expect_finished_look(form, "balloon_hint", "balloon_hint.png", {}, 0);
    ASSERT_TRUE(shown()) << "the balloon went before its picture";
    TShownPixels shot;
    ASSERT_TRUE(grab_shown_pixels(form, shot));
    // Above the text: the box's margin, then its border somewhere above that.
    EXPECT_EQ(shot.At(x + 4, y - 2), info);
    bool border_above = false;
    for (int up = y - 2; up >= 0 && up >= y - 20 && !border_above; --up)
        border_above = shot.At(x + 4, up) == clBlack;
    EXPECT_TRUE(border_above);
    // Below the box, between it and the control: inside the pointer its colour, beside it
    // the form's own background.
    int bottom = y + TBaseFormPeer::balloon_label(*form)->Height();
    while (bottom < target->Top() && shot.At(x + 40, bottom) != clBlack)
        ++bottom;
    ASSERT_LT(bottom, target->Top()) << "no bottom border between the box and the control";
    bool pointer = false;
    for (int px = x - 12; px <= x + 20 && !pointer; ++px)
        pointer = shot.At(px, bottom + 3) == info;
    EXPECT_TRUE(pointer) << "no pointer below the box";
    EXPECT_EQ(shot.At(x + 60, bottom + 8), background);
    EXPECT_EQ(shot.At(form->ClientWidth() - 2, y + 3), background); // right of the box

    form->BalloonClicked(nullptr);
    TShownPixels after;
    ASSERT_TRUE(grab_shown_pixels(form, after));
    EXPECT_EQ(after.At(x + 4, y - 2), background);
    EXPECT_EQ(after.At(x + 60, bottom + 8), background);
}

// What the balloon does not reach stays in view and painted: the audit says so when a
// balloon hides or paints over a control beside it; what it reaches is hidden whole.
TEST_F(TBalloonTest, TheLayoutAuditFindsABalloonThatBlanksWhatItDoesNotReach) {
    use_real_metrics();
    auto* target = add<TEdit>(u"pTarget", 150, 200, 100, 20);
    auto* beside = add<TLabel>(u"pBeside", 330, 165, 150, 15);
    beside->SetCaption(u"hours 30 minutes");
    form->Show();
    form->ShowBalloon(u"Hi", target, true);
    ASSERT_TRUE(shown());
    // A label where the box's text lies, which the next show hides.
    const TLabel* text = TBaseFormPeer::balloon_label(*form);
    auto* covered = add<TLabel>(u"pCovered", text->Left(), text->Top(), 40, 15);
    covered->SetCaption(u"under");
    // A label that runs out of the box on its left.
    auto* partly = add<TLabel>(u"pPartly", text->Left() - 90, text->Top(), 110, 15);
    partly->SetCaption(u"partly under the box");
    form->BalloonClicked(nullptr);
    form->ShowBalloon(u"Hi", target, true);
    ASSERT_TRUE(shown());
    hold_balloon(form);
    EXPECT_FALSE(covered->Visible()) << "the box covers it";
    EXPECT_FALSE(partly->Visible()) << "the box covers its end: hidden whole, no half caption beside the box";
    ASSERT_TRUE(beside->Visible());
    const auto balloon_findings = [&](const TDrawnShape& shape, const char* state) {
        TLayoutAudit audit;
        audit.state = state;
        audit.drawn_shape = shape;
        audit.max_band = 0; // a bare test dialog
        std::vector<std::string> found;
        for (const std::string& f : audit_layout(form, audit))
            if (f.find("balloon") != std::string::npos)
                found.push_back(f);
        return found;
    };
    const std::optional<TDrawnShape> shape = shown_balloon(form);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->hidden, (std::vector<String>{u"pCovered", u"pPartly"}));
    // Hidden whole, though the box covers only its end: what the balloon reaches goes.
    EXPECT_EQ(balloon_findings(*shape, "balloon"), std::vector<std::string>{});

    // Hidden as if the box reached it.
    TDrawnShape hid_too = *shape;
    hid_too.hidden.push_back(u"pBeside");
    beside->SetVisible(false);
    EXPECT_EQ(balloon_findings(hid_too, "hidden beside"),
              std::vector<std::string>{
                  "TTestDialog [hidden beside] pBeside: hidden under the balloon, which does not reach it"});
    beside->SetVisible(true);

    // Its text control reaching out of its shape, over the label.
    TBaseFormPeer::balloon_label(*form)->SetWidth(beside->Left() + beside->Width() -
                                                  TBaseFormPeer::balloon_label(*form)->Left());
    const std::vector<std::string> painted = balloon_findings(*shape, "band");
    ASSERT_TRUE(shown()) << "the balloon went before its picture";
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].rfind("TTestDialog [band] pBeside: painted over beside the balloon", 0), 0u) << painted[0];
}

TEST_F(TBalloonTest, TheFormGoesWithItsBalloonShown) {
    auto* edit = add<TEdit>(u"pEdit", 150, 200, 100, 20);
    auto* cover = add<TEdit>(u"pCover", 216, 152, 30, 20);
    form->Show();
    form->ShowBalloon(u"Hi", edit, true);
    ASSERT_FALSE(cover->Visible());
    const std::uint64_t label_serial = TBaseFormPeer::balloon_label(*form)->Serial();
    TLabel* label = TBaseFormPeer::balloon_label(*form);
    form->FormDestroy(form);
    EXPECT_EQ(TBaseFormPeer::balloon_label(*form), nullptr);
    EXPECT_FALSE(object_alive(label, label_serial));
    // Without its label no balloon is shown, and closing is harmless.
    form->BalloonClicked(form);
    EXPECT_TRUE(TBaseFormPeer::delay_done(*form));
    destroy_object(form);
}

} // namespace
