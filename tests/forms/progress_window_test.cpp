/*
 * Drives the progress window through the program's own calls and reads its controls by name and
 * its inner counters through the peer. Texts wait in a queue that a timer works off; afterwards
 * the window deletes itself or, when a main window was given, asks that window by message to have
 * it deleted. The window pointer, MIN_VISIBLE and the main window are globals, so TearDown clears
 * them for the next test.
 */
#include "tests/forms/forms_fixture.h"

#include "forms/progress/progress_window.h"
#include "platform/vcl/vcl_testing.h"
#include "tests/forms/progress_window_peer.h"
#include "tests/support/form_control.h"

namespace {

class TProgressTest : public TFormsTest {
protected:
    void SetUp() override {
        TFormsTest::SetUp();
        // EndMsg changes this global, so each test has to start from the same value.
        MIN_VISIBLE = 100;
    }
    void TearDown() override {
        delete_progress_msg();
        // One test's handler captures its own locals by reference and must not be called after
        // that test has ended.
        Application->OnMessage = nullptr;
        main_winP = nullptr;
        prog_initializeD = false;
        MIN_VISIBLE = 100;
        TFormsTest::TearDown();
    }
    // A window with texts queued but its timer held, so the queue length is exact.
    TProgressMsgWindow* queued(int n) {
        show_progress_msg(u"first", 100, true, nullptr);
        TProgressMsgWindow* w = progress_dialoGP;
        control<TTimer>(w, u"pTimer")->SetEnabled(false);
        // Starts at 2 because "first" already counts as one entry: queued(5) adds four more.
        for (int i = 2; i <= n; ++i)
            w->ShowMsg(u"next", true, MIN_VISIBLE);
        // Held again, since the ShowMsg calls came after the first hold; a running timer would
        // shorten the queue under the test.
        control<TTimer>(w, u"pTimer")->SetEnabled(false);
        return w;
    }
};

TEST_F(TProgressTest, TextsShowInTurnAndTheWindowRemovesItselfWithoutAMainWindow) {
    show_progress_msg(u"one", 30, false, nullptr);
    ASSERT_NE(progress_dialoGP, nullptr);
    // Good for access only while the window lives; after the wait for its removal the pointer
    // serves just for the object_alive check.
    TProgressMsgWindow* w = progress_dialoGP;
    EXPECT_EQ(w->Caption(), u"Progress Message");
    EXPECT_NE(find_form_window(u"TProgressMsgWindow", u""), nullptr);
    w->ShowMsg(u"two", false, 30);
    w->ShowMsg(u"three", false, 30);
    EXPECT_EQ(control<TLabel>(w, u"pMessage")->Caption(), u"one");
    // The text on screen keeps its place in the queue while it is shown, hence 3 and not 2.
    EXPECT_EQ(TProgressWindowPeer::queued(*w), 3);
    // The captions are awaited one after the other, which proves the order; the limit matters only
    // when a text never comes.
    EXPECT_TRUE(wait_until([w] { return control<TLabel>(w, u"pMessage")->Caption() == u"two"; }, 20000));
    EXPECT_TRUE(wait_until([w] { return control<TLabel>(w, u"pMessage")->Caption() == u"three"; }, 20000));
    EXPECT_TRUE(w->Visible());
    EXPECT_TRUE(wait_until([] { return progress_dialoGP == nullptr; }, 20000));
    EXPECT_FALSE(object_alive(w));
    EXPECT_EQ(find_form_window(u"TProgressMsgWindow", u""), nullptr);
}

TEST_F(TProgressTest, EndMsgTunesTheDisplayTimeByTheBacklog) {
    struct Case {
        int queued;
        short min_before;
        short min_after;
        int interval_after;
    };
    // A backlog of 40 brings the time from 100 down to 50 and one of 500 to 10; with just 2
    // waiting it rises from 50 to 60, and 5 leave 100 unchanged. The timer interval follows the
    // new time in each row.
    const Case cases[] = {{40, 100, 50, 50}, {500, 100, 10, 10}, {2, 50, 60, 60}, {5, 100, 100, 100}};
    for (const Case& c : cases) {
        // Set before queued(), which hands this value to ShowMsg for the texts it adds.
        MIN_VISIBLE = c.min_before;
        TProgressMsgWindow* w = queued(c.queued);
        ASSERT_EQ(TProgressWindowPeer::queued(*w), c.queued);
        w->EndMsg();
        EXPECT_EQ(MIN_VISIBLE, c.min_after) << c.queued;
        EXPECT_EQ(TProgressWindowPeer::interval_ms(*w), c.interval_after) << c.queued;
        EXPECT_EQ(TProgressWindowPeer::close_after(*w), 1);
        // Each row needs a new window with its own queue, or the texts of the last row would be
        // counted again.
        delete_progress_msg();
    }
}

TEST_F(TProgressTest, TheWindowGrowsOnlyForTallTextsShownAtOnce) {
    show_progress_msg(u"a\nb\nc", 100, true, nullptr);
    TProgressMsgWindow* w = progress_dialoGP;
    // The sizes with a three-line text serve as the base for measuring the growth.
    const int label_h = control<TLabel>(w, u"pMessage")->Height();
    const int form_h = w->Height();
    delete_progress_msg();
    show_progress_msg(u"1\n2\n3\n4\n5\n6", 100, true, nullptr);
    w = progress_dialoGP;
    // Six lines at 17 each need 102; a label that is already taller keeps its height.
    EXPECT_EQ(control<TLabel>(w, u"pMessage")->Height(), std::max(label_h, 6 * 17));
    // The form grows by exactly what the label gained, so the space around the label stays the
    // same.
    EXPECT_EQ(w->Height() - form_h, control<TLabel>(w, u"pMessage")->Height() - label_h);
    // Zero time: replaces the text on screen and queues nothing.
    delete_progress_msg();
    show_progress_msg(u"x", 0, true, nullptr);
    EXPECT_EQ(control<TLabel>(progress_dialoGP, u"pMessage")->Caption(), u"x");
    EXPECT_EQ(TProgressWindowPeer::queued(*progress_dialoGP), 0);
}

TEST_F(TProgressTest, WithAMainWindowTheDeletionIsAskedForByMessage) {
    auto* main = create_form<TTestDialog>(nullptr);
    main->Show();
    init_progress_msg(main);
    // The handler below compares messages with this id, so it has to be registered by now.
    ASSERT_NE(RG_DEL_PROGRESS_MSG, 0u);
    int asked = 0;
    // Plays the main window's part: the progress window only asks, and the deletion happens here.
    // Marking the message as handled keeps it from going on to the form.
    Application->OnMessage = [&asked, main](tagMSG& m, bool& handled) {
        if (m.message == RG_DEL_PROGRESS_MSG && m.hwnd == main->Handle()) {
            ++asked;
            handled = true;
            delete_progress_msg();
        }
    };
    show_progress_msg(u"copying", 20, true, nullptr);
    TProgressMsgWindow* w = progress_dialoGP;
    end_progress_msg();
    EXPECT_TRUE(wait_until([] { return progress_dialoGP == nullptr; }, 20000));
    // Exactly one request, even though the timer could tick again before the window is gone.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(object_alive(w));
}

TEST_F(TProgressTest, UseBeforeInitialisationIsReportedOnceThereIsAMainForm) {
    auto* main = create_form<TTestDialog>(nullptr);
    // A main form exists but init_progress_msg was not called: a box reports this and no window is
    // made. The first test shows that without a main form the same call works.
    Application->SetMainForm(main);
    show_progress_msg(u"x", 100, true, nullptr);
    // Taken back right after the call, because TearDown does not reset the main form.
    Application->SetMainForm(nullptr);
    EXPECT_EQ(progress_dialoGP, nullptr);
    EXPECT_TRUE(ui_->any_text_contains(u"Progress Window is not initialized"));
}

} // namespace
