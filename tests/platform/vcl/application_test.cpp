/*
 * Drives the application's message loop through forms, controls and timers and checks what reaches
 * the program's handlers, in which order and when. Input is faked with helpers such as press_key
 * and click_at, and wait_until keeps the loop turning until a condition holds or its time limit
 * passes. Calls that block, such as ShowModal and message_box, are answered by a timer started
 * beforehand, which fires inside the loop they run. The tests share the global Application, so
 * hooks and the terminated flag are set on it and not on a form.
 */
#include "tests/platform/vcl/vcl_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QWidget>

#include <chrono>
#include <functional>

#include "platform/vcl/dialogs.h"
#include "platform/vcl/tbuttons.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/ttimer.h"
#include "platform/vcl/vcl_testing.h"
#include "platform/vcl/window_messages.h"

namespace {

using TApplicationTest = TVclTest;
using clock_type = std::chrono::steady_clock;

TEST_F(TApplicationTest, OnIdleFiresWhenTheQueueRunsEmpty) {
    int idles = 0;
    Application->OnIdle = [&idles](TObject* sender, bool&) {
        EXPECT_EQ(sender, Application);
        ++idles;
    };
    // Something to wake the wait once the loop has gone idle.
    auto* form = create_form<TSampleForm>(nullptr);
    auto* timer = new TTimer(form);
    timer->SetInterval(20);
    // A turn may be spent on events still queued from creating the form, so several are allowed.
    // The count is bounded, so a loop that never reports idle fails the check below instead of
    // running on.
    for (int i = 0; i < 20 && idles == 0; ++i)
        Application->HandleMessage();
    EXPECT_GT(idles, 0);
}

TEST_F(TApplicationTest, OnMessageCountsInputAndWindowEventsButNeverPaints) {
    auto* form = create_form<TSampleForm>(nullptr);
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    form->Show();
    edit->SetFocus();
    // Showing and focusing queue events of their own. They are drained before the hook is set, so
    // seen starts empty and holds only what the test causes.
    Application->ProcessMessages();
    std::vector<unsigned> seen;
    Application->OnMessage = [&seen](tagMSG& m, bool&) { seen.push_back(m.message); };

    form->Repaint();
    auto* timer = new TTimer(form);
    int ticks = 0;
    timer->SetInterval(5);
    timer->OnTimer = [&ticks](TObject*) { ++ticks; };
    // Two ticks prove that the loop really ran while the hook was listening; without them an empty
    // list would prove nothing.
    wait_until([&ticks] { return ticks >= 2; }, 1000);
    timer->SetEnabled(false);
    EXPECT_TRUE(seen.empty()) << seen.size() << " messages for paints and timer ticks";

    press_key(edit, 'A');
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], WM_KEYDOWN);
    EXPECT_EQ(seen[1], WM_KEYUP);
    seen.clear();
    click_at(edit);
    EXPECT_EQ(seen, (std::vector<unsigned>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(TApplicationTest, AHandledMessageNeverReachesTheControl) {
    auto* form = create_form<TSampleForm>(nullptr);
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    form->Show();
    edit->SetFocus();
    Application->ProcessMessages();
    // Only the key-down is marked handled and the key-up passes on, so swallowing the down alone
    // is enough to keep the character out.
    Application->OnMessage = [](tagMSG& m, bool& handled) { handled = m.message == WM_KEYDOWN; };
    press_key(edit, 'A');
    EXPECT_EQ(edit->Text(), u"");
    Application->OnMessage = nullptr;
    // The same key without the hook types a letter, which shows that the empty text before came
    // from the hook and not from missing focus. It is a lower-case "a" because 'A' is a key code
    // and no Shift is held.
    press_key(edit, 'A');
    EXPECT_EQ(edit->Text(), u"a");
}

TEST_F(TApplicationTest, AFailingHandlerIsShownAndTheLoopGoesOn) {
    auto* form = create_form<TSampleForm>(nullptr);
    auto* button = new TButton(form);
    button->SetParent(form);
    button->OnClick = [](TObject*) { throw Exception(u"Cannot open graphics file"); };
    form->Show();
    // The exception leaves OnClick while the click is being delivered. It must not come out of
    // click_at; its message ends in failures instead.
    click_at(button);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], u"Cannot open graphics file");
}

TEST_F(TApplicationTest, TimersOfIntervalZeroNeverFire) {
    auto* form = create_form<TSampleForm>(nullptr);
    auto* timer = new TTimer(form);
    int ticks = 0;
    timer->OnTimer = [&ticks](TObject*) { ++ticks; };
    timer->SetInterval(0);
    timer->SetEnabled(true);
    // Setting an interval, enabling and restarting could each start a timer, so all three are
    // tried.
    timer->Restart();
    // The condition is never true, so this simply runs the loop for the full 60 ms.
    wait_until([] { return false; }, 60);
    EXPECT_EQ(ticks, 0);
}

TEST_F(TApplicationTest, ATimedWaitNeverEndsEarly) {
    auto* form = create_form<TSampleForm>(nullptr);
    auto* timer = new TTimer(form);
    // The timer is held back until the start time is taken. The clock is read before enabling, so
    // the measured wait can't come out shorter than the real one.
    timer->SetEnabled(false);
    timer->SetInterval(200);
    // The default time point stands for "not fired yet" and is what the wait below tests.
    clock_type::time_point fired{};
    timer->OnTimer = [&fired, timer](TObject*) {
        fired = clock_type::now();
        // Stopping at the first tick keeps a later one from overwriting the time.
        timer->SetEnabled(false);
    };
    const auto start = clock_type::now();
    timer->SetEnabled(true);
    // The limit is far above 200 ms because a busy machine may deliver a tick late; only an early
    // one is an error.
    ASSERT_TRUE(wait_until([&fired] { return fired != clock_type::time_point{}; }, 20000));
    const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(fired - start).count();
    // A coarse timer would have fired at 189 ms.
    EXPECT_GE(waited, 199000);
}

TEST_F(TApplicationTest, OnlyAnExplicitRestartStartsTheIntervalAgain) {
    auto* form = create_form<TSampleForm>(nullptr);
    auto* timer = new TTimer(form);
    timer->SetInterval(400);
    clock_type::time_point fired{};
    timer->OnTimer = [&fired, timer](TObject*) {
        fired = clock_type::now();
        timer->SetEnabled(false);
    };
    // 300 of the 400 ms pass here, so about 100 remain. A restart by either call below would push
    // the tick to at least 400 ms after no_ops.
    wait_until([] { return false; }, 300);
    const auto no_ops = clock_type::now();
    timer->SetInterval(400); // unchanged: restarts nothing
    timer->SetEnabled(true); // already enabled: restarts nothing
    ASSERT_TRUE(wait_until([&fired] { return fired != clock_type::time_point{}; }, 20000));
    // A restart would have made it fire a whole interval after the no-op calls.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(fired - no_ops).count(), 400);

    // Back to "not fired", or the next wait would end at once.
    fired = {};
    // The handler has disabled the timer by now, so this also shows that Restart sets a stopped
    // timer running.
    timer->Restart();
    const auto restart = clock_type::now();
    ASSERT_TRUE(wait_until([&fired] { return fired != clock_type::time_point{}; }, 20000));
    // The clock is read just after Restart and the cast drops fractions, so a correct tick can
    // measure 399.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(fired - restart).count(), 399);
}

// The program's end while something waits for the user: a close queued by the idle watcher
// must end the program whatever is open, and nothing left open counts as answered.
TEST_F(TApplicationTest, TerminateEndsModalRunsBoxesAndFileDialogsAsCancelled) {
    struct TCase {
        const char* what;
        std::function<int()> run; // what waits, and how it answered
        // Each kind reports a cancel in its own terms: mrCancel, 2, or false from Execute turned
        // into 0.
        int answer;
    };
    auto* owner = create_form<TSampleForm>(nullptr);
    owner->Show();
    const TCase cases[] = {
        {"modal form", [] { return create_form<TSampleForm>(nullptr)->ShowModal(); }, mrCancel},
        {"message box", [owner] { return message_box(owner->Handle(), u"Replace it?", u"Question:", 0x24); }, 2},
        {"file dialog",
         [] {
             TOpenDialog d(nullptr);
             return d.Execute() ? 1 : 0;
         },
         0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag stays set once a run has been ended, and would make the Terminated check of the
        // next case pass without its own Terminate.
        Application->ClearTerminated();
        TTimer ender(nullptr);
        ender.SetInterval(50);
        ender.OnTimer = [&ender](TObject*) {
            // Disabled first, so the program's end is asked for once per case.
            ender.SetEnabled(false);
            Application->Terminate();
        };
        ender.SetEnabled(true);
        const auto start = clock_type::now();
        EXPECT_EQ(c.run(), c.answer);
        EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(clock_type::now() - start).count(), 5);
        EXPECT_TRUE(Application->Terminated());
    }
    Application->ClearTerminated();
}

// A box raised from a dialog is a window of its own: Enter answers the box and never also
// presses the dialog's default button (which would run the dialog's Save a second time).
TEST_F(TApplicationTest, EnterInABoxNeverReachesTheFormItWasRaisedFrom) {
    auto* form = create_form<TSampleForm>(nullptr);
    auto* save = new TButton(form);
    save->SetParent(form);
    save->SetDefault(true);
    int saves = 0;
    save->OnClick = [&saves](TObject*) { ++saves; };
    form->Show();
    Application->ProcessMessages();
    TTimer typist(nullptr);
    typist.SetInterval(50);
    bool typed = false;
    typist.OnTimer = [&typist, &typed](TObject*) {
        QWidget* box = QApplication::activeModalWidget();
        // The typist runs inside the box's own loop. A tick that comes before the box is up does
        // nothing and the next one tries again.
        if (!box)
            return;
        if (typed) { // the key went elsewhere: the box must not stay up
            typist.SetEnabled(false);
            static_cast<QDialog*>(box)->reject();
            return;
        }
        typed = true;
        // The key goes where a real keyboard would send it: to the focused child, or to the box
        // itself if none has the focus.
        QWidget* target = box->focusWidget() ? box->focusWidget() : box;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_qs);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, u"\r"_qs);
        QCoreApplication::sendEvent(target, &press);
        QCoreApplication::sendEvent(target, &release);
    };
    typist.SetEnabled(true);
    EXPECT_EQ(message_box(form->Handle(), u"Saved.", u"Info:", 0x40), 1);
    typist.SetEnabled(false);
    // A press of Save that was only queued would be delivered here and counted, so the check below
    // catches a late one too.
    Application->ProcessMessages();
    EXPECT_EQ(saves, 0);
}

TEST_F(TApplicationTest, RegisteredMessagesKeepTheirIdsAndPostedClicksArriveLater) {
    const unsigned find = register_window_message(u"RG_FIND_HANDLE");
    // Registered messages take ids from 0xC000 up, clear of the fixed window messages. The same
    // name gives the same id again, and an empty name gives 0.
    EXPECT_GE(find, 0xC000u);
    EXPECT_EQ(register_window_message(u"RG_FIND_HANDLE"), find);
    EXPECT_NE(register_window_message(u"RG_RUN_MENU"), find);
    EXPECT_EQ(window_message_name(find), u"RG_FIND_HANDLE");
    EXPECT_EQ(register_window_message(u""), 0u);

    auto* form = create_form<TSampleForm>(nullptr);
    auto* button = new TButton(form);
    button->SetParent(form);
    int clicks = 0;
    button->OnClick = [&clicks](TObject*) { ++clicks; };
    EXPECT_TRUE(post_message(button->Handle(), BM_CLICK, 0, 0));
    // Posting only queues the click; the handler runs when the loop is next turned.
    EXPECT_EQ(clicks, 0);
    Application->ProcessMessages();
    EXPECT_EQ(clicks, 1);

    // A post to a window that goes before delivery is dropped.
    EXPECT_TRUE(post_message(button->Handle(), BM_CLICK, 0, 0));
    // The handle is kept because the button can't be asked for it once destroyed. A post accepted
    // earlier is dropped silently, while a new one to the dead handle is refused with false.
    const HWND gone = button->Handle();
    destroy_object(button);
    Application->ProcessMessages();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(post_message(gone, BM_CLICK, 0, 0));
}

TEST_F(TApplicationTest, BeepsAreRecordedInTests) {
    message_beep(0);
    message_beep(0x10);
    message_beep(0x20);
    // Each call adds its code in call order, 0 included.
    EXPECT_EQ(beeps, (std::vector<unsigned>{0, 0x10, 0x20}));
}

} // namespace
