/*
 * Tests the main window's base class through a small subclass that records resizes and exits
 * before passing them on. SetUp creates the window on one made-up monitor but does not show it,
 * because several tests change a setting or look at the state before the first show. Sizes go in
 * through AdjustSettings and reach the scroll bars through AdjustScrollers or a resize;
 * TBaseMainPeer reads the inner values that result. The remaining tests follow Escape through the
 * menu to the closed window, the life of pMain, and the mouse pointer as move_mouse places it.
 */
#include "tests/forms/forms_fixture.h"

#include <climits>
#include <cstdint>

#include "forms/main/main_window_base.h"
#include "forms/main/move_mouse.h"
#include "forms/text/layout_measures.h"
#include "platform/vcl/tbuttons.h"
#include "platform/vcl/tmenus.h"
#include "platform/vcl/tshapes.h"
#include "platform/vcl/vcl_testing.h"
#include "tests/support/base_main_peer.h"
#include "tests/support/form_control.h"

namespace {

// A main window of its own class that shows which handlers ran.
class TTestMain : public TBaseMain {
public:
    explicit TTestMain(TComponent* owner) : TBaseMain(owner) {}
    String ClassName() const override { return u"TTestMain"; }
    void FormResize(TObject* sender) override {
        ++resizes;
        TBaseMain::FormResize(sender);
    }
    // The sender is noted before the base class closes the window, so a test can tell afterwards
    // who asked for the exit.
    void ExitForm(TObject* sender) override {
        exit_senders.push_back(sender);
        TBaseMain::ExitForm(sender);
    }
    int resizes = 0;
    std::vector<TObject*> exit_senders;
};

// The monitor and its work area are given the same rectangle, so centring comes out the same
// whichever of the two it goes by.
const TRect kMonitor{0, 0, 1280, 1024};

class TMainWindowTest : public TFormsTest {
protected:
    void SetUp() override {
        TFormsTest::SetUp();
        // The monitor is in place before the form is created, so that the real screen has no say
        // in its size and position.
        Screen->SetTestMonitors({TMonitor(0, kMonitor, kMonitor)});
        form = create_form<TTestMain>(nullptr);
    }
    // Sets the virtual size and refreshes the scroll bars with the step.
    void scroll_for(int height, int width, std::uint16_t step) {
        // This call only stores the size, height first; the bars keep their old range until the
        // next call applies it.
        form->AdjustSettings(height, width);
        form->AdjustScrollers(step);
    }

    TTestMain* form = nullptr;
};

TEST_F(TMainWindowTest, FirstShowSizesTheWindowForTheDesignAreaAndCentresIt) {
    // The constructor has already set pMain; the window need not be shown for that.
    EXPECT_EQ(pMain, form);
    EXPECT_EQ(TBaseMainPeer::scroll_unit(*form), 1);
    form->Show();
    EXPECT_EQ(TBaseMainPeer::virtual_width(*form), 570);
    EXPECT_EQ(TBaseMainPeer::virtual_height(*form), 400);
    // The client holds the area and a margin of 5.
    EXPECT_EQ(form->ClientWidth(), 575);
    EXPECT_EQ(form->ClientHeight(), 405);
    EXPECT_EQ(form->HorzScrollBar()->Range(), 570);
    // A twentieth of the width in whole pixels: 570 / 20 gives 28.
    EXPECT_EQ(form->HorzScrollBar()->Increment(), 28);
    EXPECT_EQ(form->VertScrollBar()->Range(), 400);
    EXPECT_EQ(form->VertScrollBar()->Increment(), 1);
    EXPECT_EQ(TBaseMainPeer::scroll_step(*form), 1);
    EXPECT_TRUE(form->HorzScrollBar()->Tracking());
    EXPECT_TRUE(form->VertScrollBar()->Tracking());
    // Centred; the layout's screen-centred position has the last word on the first show.
    EXPECT_EQ(form->Left(), (kMonitor.Width() - form->Width()) / 2);
    EXPECT_EQ(form->Top(), (kMonitor.Height() - form->Height()) / 2);
    // The line under the menu spans the window.
    ASSERT_NE(control<TBevel>(form, u"Bevel1"), nullptr);
    EXPECT_EQ(control<TBevel>(form, u"Bevel1")->Height(), 2);
    EXPECT_EQ(control<TBevel>(form, u"Bevel1")->Width(), form->ClientWidth());
    EXPECT_TRUE(failures.empty());
}

TEST_F(TMainWindowTest, TheMenuHasFileWithExitOnEscapeAndHelp) {
    ASSERT_NE(control<TMainMenu>(form, u"pMainMenu"), nullptr);
    EXPECT_EQ(form->Menu(), control<TMainMenu>(form, u"pMainMenu"));
    TMenuItem* items = control<TMainMenu>(form, u"pMainMenu")->Items();
    ASSERT_EQ(items->Count(), 2);
    EXPECT_EQ(items->Items(0), control<TMenuItem>(form, u"pFileMenu"));
    EXPECT_EQ(items->Items(1), control<TMenuItem>(form, u"pHelpMenu"));
    EXPECT_EQ(control<TMenuItem>(form, u"pFileMenu")->Caption(), u"&File");
    EXPECT_EQ(control<TMenuItem>(form, u"pExitMenu")->Parent(), control<TMenuItem>(form, u"pFileMenu"));
    EXPECT_EQ(control<TMenuItem>(form, u"pExitMenu")->Caption(), u"Exit");
    // The shortcut is the bare key code without a modifier, which is why Shift with Escape does
    // not trigger the item.
    EXPECT_EQ(control<TMenuItem>(form, u"pExitMenu")->ShortCut(), VK_ESCAPE);
    EXPECT_EQ(control<TMenuItem>(form, u"pHelpMenu")->Caption(), u"&Help");
    EXPECT_EQ(control<TMenuItem>(form, u"ContentsMN")->Caption(), u"&Contents");
    EXPECT_EQ(control<TMenuItem>(form, u"AboutMN")->Caption(), u"&About...");
    EXPECT_EQ(control<TMenuItem>(form, u"ContentsMN")->Parent(), control<TMenuItem>(form, u"pHelpMenu"));
    EXPECT_EQ(control<TMenuItem>(form, u"AboutMN")->Parent(), control<TMenuItem>(form, u"pHelpMenu"));
}

TEST_F(TMainWindowTest, ScalingWidensTheVirtualArea) {
    win_scalinG = 1.25f;
    form->Show();
    // Fractions are cut off: 570 * 1.25 = 712.5 becomes 712, and its twentieth 35. The height
    // comes out even at 500.
    EXPECT_EQ(TBaseMainPeer::virtual_width(*form), 712);
    EXPECT_EQ(TBaseMainPeer::virtual_height(*form), 500);
    EXPECT_EQ(form->HorzScrollBar()->Increment(), 35);
}

TEST_F(TMainWindowTest, ANegativeDesignWidthTakesTheClientWidth) {
    form->Show();
    const int client = form->ClientWidth();
    W_WINDOW = -1;
    // The handler is called directly, since showing a window that is already visible would not run
    // it again.
    form->FormShow(form);
    EXPECT_EQ(TBaseMainPeer::virtual_width(*form), client - 5);
    // Any negative width means the same as -1, while the height beside it is taken as given.
    form->AdjustSettings(300, -7);
    EXPECT_EQ(TBaseMainPeer::virtual_width(*form), form->ClientWidth() - 5);
    EXPECT_EQ(TBaseMainPeer::virtual_height(*form), 300);
}

TEST_F(TMainWindowTest, HorizontalLineStepIsATwentiethOfTheWidthAndAtLeastOne) {
    form->Show();
    const struct {
        int width;
        int step;
    } cases[] = {{0, 1}, {1, 1}, {19, 1}, {20, 1}, {39, 1}, {40, 2}, {570, 28}, {1000, 50}};
    // Whole-number division gives 1 for 39 and 2 for 40. Widths below 20 would give 0, a bar that
    // does not move on a click, so the step is raised to 1.
    for (const auto& c : cases) {
        scroll_for(400, c.width, 0);
        EXPECT_EQ(form->HorzScrollBar()->Range(), c.width) << c.width;
        EXPECT_EQ(form->HorzScrollBar()->Increment(), c.step) << c.width;
    }
}

TEST_F(TMainWindowTest, VerticalStepIsKeptAndCountedInScrollUnits) {
    form->Show();
    scroll_for(400, 570, 7);
    EXPECT_EQ(form->VertScrollBar()->Increment(), 7);
    // A step of 0 keeps the last one.
    scroll_for(800, 570, 0);
    EXPECT_EQ(TBaseMainPeer::scroll_step(*form), 7);
    EXPECT_EQ(form->VertScrollBar()->Range(), 800);
    EXPECT_EQ(form->VertScrollBar()->Increment(), 7);

    // Areas too tall for the scroll bar's range scroll several pixels a unit; worked out by
    // hand for the client height of 405 that the first show gives.
    ASSERT_EQ(form->ClientHeight(), 405);
    // The unit is the smallest one that brings the height down to 2^30 - 1 or less. The range is
    // the part beyond the client height, in units and rounded up, plus the client height itself:
    // for 1 << 30 that is (1073741824 - 405) / 2 = 536870710 after rounding, plus 405 = 536871115.
    // The step of 7 becomes 4 at two pixels a unit and 3 at three. INT_MAX needs unit 3, because
    // half of it is still just above the limit.
    const struct {
        int height;
        int unit, range, increment; // the step of 7 pixels in units, rounded up
    } tall[] = {{(1 << 30) - 1, 1, (1 << 30) - 1, 7},
                {1 << 30, 2, 536871115, 4},
                {(1 << 30) + 1000, 2, 536871615, 4},
                {INT_MAX, 3, 715828153, 3}};
    for (const auto& t : tall) {
        scroll_for(t.height, 570, 0);
        EXPECT_EQ(TBaseMainPeer::scroll_unit(*form), t.unit) << t.height;
        EXPECT_EQ(form->VertScrollBar()->Range(), t.range) << t.height;
        EXPECT_EQ(form->VertScrollBar()->Increment(), t.increment) << t.height;
    }
}

TEST_F(TMainWindowTest, ScrollBarsAreRefreshedOnlyOnTheRestore) {
    form->Show();
    form->AdjustSettings(300, 200);
    // Counted after the new size is stored, so that any further resize comes from minimizing.
    const int resizes = form->resizes;
    minimize_window(form);
    ASSERT_TRUE(wait_until([&] { return form->WindowState() == wsMinimized; }, 20000));
    // The window can report its new state while the resize is still waiting in the queue; this
    // lets the handler run before the count is checked.
    Application->ProcessMessages();
    EXPECT_GT(form->resizes, resizes); // the handler ran, and left the bars alone
    EXPECT_EQ(form->HorzScrollBar()->Range(), 570);
    // While the window is minimized the whole call is ignored: the step of 9 is not even
    // remembered, as the increment of 1 after the restore shows.
    form->AdjustScrollers(9);
    EXPECT_EQ(TBaseMainPeer::scroll_step(*form), 1);
    EXPECT_EQ(form->VertScrollBar()->Range(), 400);

    restore_window(form);
    // The restore arrives through events. A range of 200 shows that the resize handler has applied
    // the size stored before the window was minimized.
    ASSERT_TRUE(wait_until([&] { return form->HorzScrollBar()->Range() == 200; }, 20000));
    EXPECT_EQ(form->HorzScrollBar()->Increment(), 10);
    EXPECT_EQ(form->VertScrollBar()->Range(), 300);
    EXPECT_EQ(form->VertScrollBar()->Increment(), 1);
}

TEST_F(TMainWindowTest, EscapeClosesTheWindowThroughTheExitItem) {
    bool closed = false;
    form->OnClose = [&](TObject*, TCloseAction&) { closed = true; };
    form->Show();
    ASSERT_TRUE(form->Showing());
    // Not while the item is disabled.
    control<TMenuItem>(form, u"pExitMenu")->SetEnabled(false);
    press_key(form, VK_ESCAPE);
    EXPECT_TRUE(form->exit_senders.empty());
    EXPECT_TRUE(form->Showing());
    // Another key with the item's key is no shortcut of it.
    control<TMenuItem>(form, u"pExitMenu")->SetEnabled(true);
    press_key(form, VK_ESCAPE, ssShift);
    EXPECT_TRUE(form->exit_senders.empty());

    press_key(form, VK_ESCAPE);
    ASSERT_EQ(form->exit_senders.size(), 1u);
    // The exit handler gets the menu item as its sender, not the window, which proves that the key
    // went through the shortcut.
    EXPECT_EQ(form->exit_senders[0], control<TMenuItem>(form, u"pExitMenu"));
    EXPECT_TRUE(closed);
    EXPECT_FALSE(form->Visible());
}

TEST_F(TMainWindowTest, EscapeReachesTheExitItemFromAFocusedButton) {
    auto* button = new TButton(form);
    button->SetParent(form);
    button->SetBounds(20, 20, 80, 24);
    form->Show();
    button->SetFocus();
    // The key is sent to the button that holds the focus, and must still be matched against the
    // window's menu.
    press_key(button, VK_ESCAPE);
    ASSERT_EQ(form->exit_senders.size(), 1u);
    EXPECT_FALSE(form->Visible());
}

TEST_F(TMainWindowTest, TimedWaitsRunOnTheMainWindowUntilItIsGone) {
    EXPECT_EQ(pMain, form);
    destroy_object(form);
    EXPECT_EQ(pMain, nullptr);
    // The long delay makes a mistake easy to notice: the test would stand still here instead of
    // ending at once.
    main_tdelay(60000); // returns at once without a main window
}

TEST_F(TMainWindowTest, TheMousePointerComesToTheCentreOfAControlItIsOutside) {
    auto* button = new TButton(form);
    button->SetParent(form);
    button->SetBounds(40, 30, 100, 40);
    form->Show();
    TRect r;
    ASSERT_TRUE(window_rect(form->Handle(), r));
    const TPoint centre{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};

    // One point just past each of the four edges, so that a missing comparison for any one side is
    // noticed.
    const TPoint outside[] = {
        {r.Left - 1, r.Top + 5}, {r.Right + 1, r.Top + 5}, {r.Left + 5, r.Top - 1}, {r.Left + 5, r.Bottom + 1}};
    for (const TPoint p : outside) {
        Mouse->SetCursorPos(p);
        move_mouse(form);
        EXPECT_EQ(Mouse->CursorPos().x, centre.x) << p.x << "," << p.y;
        EXPECT_EQ(Mouse->CursorPos().y, centre.y) << p.x << "," << p.y;
    }
    // On the edges the pointer is inside and stays.
    for (const TPoint p : {TPoint{r.Left, r.Top}, TPoint{r.Right, r.Bottom}}) {
        // The right and bottom edges count as inside too, which is why the outside points above
        // begin at Right + 1 and Bottom + 1.
        Mouse->SetCursorPos(p);
        move_mouse(form);
        EXPECT_EQ(Mouse->CursorPos().x, p.x);
        EXPECT_EQ(Mouse->CursorPos().y, p.y);
    }

    // A control of the window: the centre of its own rectangle.
    TRect b;
    ASSERT_TRUE(window_rect(button->Handle(), b));
    // This point is inside the window but outside the button, so the pointer moves only if the
    // button's own rectangle is used.
    Mouse->SetCursorPos({r.Left + 1, r.Top + 1});
    move_mouse(button);
    EXPECT_EQ(Mouse->CursorPos().x, (b.Left + b.Right) / 2);
    EXPECT_EQ(Mouse->CursorPos().y, (b.Top + b.Bottom) / 2);

    // No control, or one that is gone: the pointer stays.
    Mouse->SetCursorPos({3, 4});
    move_mouse(nullptr);
    destroy_object(button);
    // The variable still holds the old address, so move_mouse has to find out that the control is
    // gone without looking into the object.
    move_mouse(button);
    EXPECT_EQ(Mouse->CursorPos().x, 3);
    EXPECT_EQ(Mouse->CursorPos().y, 4);
}

} // namespace
