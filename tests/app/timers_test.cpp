#include "tests/app/main_fixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/backup/backup_dialog.h"
#include "app/main/later_steps.h"
#include "app/main/main_globals.h"
#include "app/main/main_timers.h"
#include "app/startup/main_hooks.h"
#include "app/view_edit/view_edit_wait.h"
#include "crypto/random/random_source.h"
#include "foundation/diag/messages.h"
#include "foundation/ui/program_hooks.h"
#include "platform/os/clock.h"
#include "platform/vcl/tscreen.h"
#include "platform/vcl/ttimer.h"
#include "platform/vcl/vcl_testing.h"
#include "records/program/profile.h"
#include "records/program/settings_state.h"
#include "records/program/settings_vars.h"
#include "tests/app/main_form_peer.h"
#include "tests/support/form_control.h"

namespace {

// What the start timer's dialogs were asked to do, in order.
std::vector<std::string> stepS;
TString name_after_settingS;
std::vector<TString> handed_during_decrypT;

class TTimersTest : public TAppTest {
protected:
    void SetUp() override {
        TAppTest::SetUp();
        make_program_records(folder);
        plat::os::set_test_now(1'000'000);
        plat::os::set_test_tick_count(0);
        start();
        // The tests tick the timers themselves, from the end of the start on.
        end_start(form);
        record_start_steps();
        profile_namE = u"Ann";
        IDLE_time = 2;
        Mouse->SetTestDevice(pointer);
    }
    void TearDown() override {
        if (!closed())
            form->Free();
        Application->ProcessMessages();
        rng_nexT = 0;
        view_edit_waitinG = false;
        profile_namE = u"";
        plat::os::set_test_now(std::nullopt);
        plat::os::set_test_tick_count(std::nullopt);
        TAppTest::TearDown();
    }
    bool closed() const { return !object_alive(form, serial); }
    // A new main window shown as the program starts it: logged in, the splash up. The show
    // runs the login at once and the timers are stopped before the loop could tick them.
    void start() {
        form = make_main();
        serial = form->Serial();
        form->Show();
        for (TTimer* t :
             {control<TTimer>(form, u"pRandom"), control<TTimer>(form, u"pVersion"), control<TTimer>(form, u"pIdle")})
            t->SetEnabled(false);
        Application->ProcessMessages();
        EXPECT_EQ(TMainFormPeer::startup_state(*form), 1) << shown();
    }
    // The start steps the timer runs, recorded in order; the program's own new key.
    void record_start_steps() {
        stepS.clear();
        start_stepS.rekey = program_start_steps().rekey;
        name_after_settingS = u"";
        handed_during_decrypT.clear();
        start_stepS.settings = [](TZVMainForm*) {
            stepS.push_back("settings");
            profile_namE = name_after_settingS;
        };
        start_stepS.sample_keys = [](TZVMainForm*) { stepS.push_back("sample keys"); };
        start_stepS.decrypt = [](TZVMainForm*, char kind) {
            stepS.push_back(std::string("decrypt ") + kind + " " + to_utf8(file_to_opeN.Str_ptr()));
            for (const TString& name : handed_during_decrypT)
                hand_file(name);
            handed_during_decrypT.clear();
        };
    }
    // Lets the queued close run.
    bool closes() {
        return settle([&] { return closed(); });
    }
    // The user moving the pointer, wherever on the screen.
    void move_mouse(int x, int y) { pointer->UserMovesTo(TPoint{x, y}); }
    void idle() {
        bool done = true;
        form->IdleHandler(form, done);
    }

    TZVMainForm* form = nullptr;
    std::uint64_t serial = 0;
    std::shared_ptr<TTestPointer> pointer = std::make_shared<TTestPointer>(true);
};

TEST_F(TTimersTest, EntropyTimerStoresTickDigitsAtGrowingIntervalsThenWaitsAtHalfSeconds) {
    rng_nexT = 0;
    rng_delaY = 50; // as at load, whatever the entropy timer did during the show
    const unsigned expected[] = {97, 144, 191, 88, 135};
    std::string digits;
    for (int i = 0; i < 28; ++i) {
        plat::os::set_test_tick_count(1000u + static_cast<unsigned>(i) * 7u);
        form->pRandomTimer(form);
        digits += "0123456789abcdef"[(1000 + i * 7) & 15];
        if (i < 5) {
            EXPECT_EQ(control<TTimer>(form, u"pRandom")->Interval(), expected[i]) << "tick " << i;
        }
        EXPECT_TRUE(control<TTimer>(form, u"pRandom")->Enabled());
    }
    EXPECT_EQ(rng_nexT, 28);
    EXPECT_EQ(std::string(rng_timeR), digits);
    EXPECT_EQ(control<TTimer>(form, u"pRandom")->Interval(), 500u);
    // Full: the buffer waits for the generator to take it.
    form->pRandomTimer(form);
    EXPECT_EQ(rng_nexT, 28);
    EXPECT_EQ(std::string(rng_timeR), digits);
    EXPECT_EQ(control<TTimer>(form, u"pRandom")->Interval(), 500u);
}

TEST_F(TTimersTest, FirstStartTickRekeysEndsTheSplashAndRunsTheFirstRunSteps) {
    struct TCase {
        const char* what;
        const char16_t* name_before;
        const char16_t* name_after_settings;
        bool sample_key;
        std::vector<std::string> steps;
        bool closes;
    };
    const TCase cases[] = {
        {"named user", u"Ann", u"", false, {}, false},
        {"sample pair renamed unseen", u"Ann", u"", true, {"sample keys"}, false},
        {"first run names the user", u"", u"Bob", true, {"settings"}, false},
        {"first run left without a name", u"", u"", false, {"settings"}, true},
    };
    // Nothing of a first run left without a name is worth a backup: its close offers none.
    static int backups_offered = 0;
    backups_offered = 0;
    run_backup_dialog = [](TBackupDialog*) {
        ++backups_offered;
        return static_cast<int>(mrCancel);
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The sample pair is looked for when the window is made.
        if (c.sample_key)
            std::ofstream(folder / "Ntru.vkey") << "key";
        else
            std::filesystem::remove(folder / "Ntru.vkey");
        // Each case is a run of its own: the last one's window and open records are gone.
        if (!closed())
            form->Free();
        reset_settings_state();
        shutting_dowN = false;
        start();
        inititializE = true;
        stepS.clear();
        control<TTimer>(form, u"pVersion")->SetInterval(2000);
        profile_namE = c.name_before;
        name_after_settingS = c.name_after_settings;
        // The generator takes the timer's digits.
        rng_nexT = 28;
        form->pVersionTimer(form);
        EXPECT_EQ(rng_nexT, 0);
        EXPECT_EQ(stepS, c.steps);
        EXPECT_EQ(shutting_dowN, c.closes);
        if (c.closes) {
            EXPECT_TRUE(closes());
            EXPECT_EQ(backups_offered, 0);
            continue;
        }
        EXPECT_FALSE(inititializE);
        EXPECT_EQ(TMainFormPeer::startup_state(*form), 0);
        EXPECT_EQ(control<TTimer>(form, u"pVersion")->Interval(), 500u);
        EXPECT_TRUE(control<TTimer>(form, u"pVersion")->Enabled());
        Application->ProcessMessages();
        EXPECT_FALSE(closed());
    }
    EXPECT_TRUE(ui_->boxes.empty()) << shown();
}

TEST_F(TTimersTest, PendingFileOpensTheDecryptDialogAndLaterHandOversEachWaitForATick) {
    inititializE = false;
    form->pVersionTimer(form);
    EXPECT_TRUE(stepS.empty());

    file_to_opeN = u"/tmp/a.zve";
    handed_during_decrypT = {u"/tmp/b.zve", u"/tmp/c.zve"}; // arrive while a's dialog is open
    plat::os::set_test_now(2'000'000);
    idle_timE = 0;
    form->pVersionTimer(form);
    EXPECT_EQ(idle_timE, 2'000'000);
    EXPECT_EQ(file_to_opeN, u"/tmp/b.zve");
    handed_during_decrypT = {u"/tmp/a.zve"}; // the same file again, while b's is open
    form->pVersionTimer(form);
    form->pVersionTimer(form);
    form->pVersionTimer(form);
    EXPECT_EQ(stepS, (std::vector<std::string>{"decrypt f /tmp/a.zve", "decrypt f /tmp/b.zve", "decrypt f /tmp/c.zve",
                                               "decrypt f /tmp/a.zve"}));
    EXPECT_TRUE(file_to_opeN.IsEmpty());
    EXPECT_TRUE(handed_files().empty());
    EXPECT_TRUE(control<TTimer>(form, u"pVersion")->Enabled());

    // During a view or edit the file waits.
    file_to_opeN = u"/tmp/d.zve";
    view_edit_waitinG = true;
    form->pVersionTimer(form);
    EXPECT_EQ(stepS.size(), 4u);
    EXPECT_EQ(file_to_opeN, u"/tmp/d.zve");
    view_edit_waitinG = false;
    form->pVersionTimer(form);
    EXPECT_EQ(stepS.back(), "decrypt f /tmp/d.zve");
    file_to_opeN = u"";
}

TEST_F(TTimersTest, MouseWatcherCountsWhileTheMouseStaysWithinTwentyPixels) {
    struct TCase {
        const char* what;
        int dx, dy;
        bool keeps_counting;
    };
    for (const TCase& c : {TCase{"20 right 20 down", 20, 20, true}, TCase{"20 left", -20, 0, true},
                           TCase{"21 right", 21, 0, false}, TCase{"21 up", 0, -21, false}}) {
        SCOPED_TRACE(c.what);
        move_mouse(500, 500);
        form->pIdleTimer(form);
        move_mouse(100, 100);
        form->pIdleTimer(form); // takes the position
        form->pIdleTimer(form);
        EXPECT_EQ(idle_counT, 1);
        move_mouse(100 + c.dx, 100 + c.dy);
        form->pIdleTimer(form);
        EXPECT_EQ(idle_counT, c.keeps_counting ? 2 : 0);
        EXPECT_FALSE(shutting_dowN);
    }
}

// Typing with the pointer still keeps the program open: the mouse watcher counts from the
// last key, and closes a whole idle time after it, never sooner.
TEST_F(TTimersTest, MouseWatcherCountsFromTheLastKey) {
    move_mouse(300, 300);
    form->pIdleTimer(form);
    tagMSG key{form->Handle(), WM_KEYDOWN, 'A', 0};
    bool handled = false;
    for (int second = 1; second < 2 * 60; ++second) {
        form->MsgHandler(key, handled);
        form->pIdleTimer(form);
    }
    EXPECT_FALSE(shutting_dowN);
    // The tick after the last key was its first second; 118 more make one short of two minutes.
    for (int second = 1; second < 2 * 60 - 1; ++second)
        form->pIdleTimer(form);
    EXPECT_FALSE(shutting_dowN) << "closed before the idle time after the last key";
    form->pIdleTimer(form);
    EXPECT_TRUE(shutting_dowN);
    EXPECT_TRUE(closes());
}

// The watchers look for the user. On X11 the program's own pointer moves (a button it
// clicks, a list it points at) move the real pointer and come back as pointer events; on
// Wayland they do nothing. Either way they are not the user, and a user moving the pointer
// over the program is.
TEST_F(TTimersTest, IdleCloseFollowsTheUsersPointerNotTheProgramsOnBothDesktops) {
    struct TCase {
        const char* what;
        bool desktop_moves_pointer; // X11 yes, Wayland no
        bool user_moves;            // else the program moves it, every second
        bool closes;
    };
    const TCase cases[] = {
        {"X11, the user moves over the program", true, true, false},
        {"Wayland, the user moves over the program", false, true, false},
        {"X11, the program moves the pointer", true, false, true},
        {"Wayland, the program moves the pointer", false, false, true},
    };
    Application->OnMessage = [this](tagMSG& m, bool& handled) { form->MsgHandler(m, handled); };
    const std::int64_t start = 2'000'000;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        pointer = std::make_shared<TTestPointer>(c.desktop_moves_pointer);
        Mouse->SetTestDevice(pointer);
        IDLE_time = 1;
        shutting_dowN = false;
        plat::os::set_test_now(start);
        idle_timE = start;
        num_active_msG = 0;
        idle_counT = 0;
        mouse_poS = TPoint{0, 0};
        pointer->UserMovesTo(form->ClientToScreen(TPoint{10, 10}));
        form->pIdleTimer(form);
        int closed_at = 0;
        for (int second = 1; second <= 3 * 60 && closed_at == 0; ++second) {
            plat::os::set_test_now(start + second);
            const int x = 20 + 30 * (second % 2);
            if (c.user_moves && second % 5 == 0) {
                // A stroke of the pointer across the window: a few events on the way.
                for (int step = 0; step < 5; ++step) {
                    pointer->UserMovesTo(form->ClientToScreen(TPoint{x + step, 40}));
                    move_pointer_over(form, x + step, 40);
                }
            } else if (!c.user_moves) {
                Mouse->SetCursorPos(form->ClientToScreen(TPoint{x, 40}));
                if (c.desktop_moves_pointer)
                    move_pointer_over(form, x, 40); // the desktop's echo of the move
            }
            form->pIdleTimer(form);
            idle();
            if (shutting_dowN)
                closed_at = second;
        }
        if (c.closes)
            EXPECT_EQ(closed_at, 60);
        else
            EXPECT_EQ(closed_at, 0);
    }
    Application->OnMessage = nullptr;
}

TEST_F(TTimersTest, MessageWatcherSetsTheClockAtEveryFourthMessageAndIdleHandlerClosesAfterIdleMinutes) {
    idle_timE = 1'000'000;
    tagMSG key{form->Handle(), WM_KEYDOWN, 'A', 0};
    tagMSG tick{form->Handle(), WM_TIMER, 0, 0};
    bool handled = false;
    plat::os::set_test_now(1'000'100);
    for (int i = 0; i < 10; ++i)
        form->MsgHandler(tick, handled);
    for (int i = 0; i < 3; ++i)
        form->MsgHandler(key, handled);
    EXPECT_EQ(idle_timE, 1'000'000);
    form->MsgHandler(key, handled);
    EXPECT_EQ(idle_timE, 1'000'100);
    EXPECT_EQ(num_active_msG, 0);

    // The clock keeps whole seconds: the second noted may have been all but over, so the
    // idle time is up only a second later.
    plat::os::set_test_now(1'000'100 + 120);
    idle();
    EXPECT_FALSE(shutting_dowN);
    plat::os::set_test_now(1'000'100 + 121);
    idle();
    EXPECT_TRUE(shutting_dowN);
    EXPECT_EQ(idle_timE, 1'000'221);
    EXPECT_EQ(ui_->beeps, std::vector<unsigned>{0u});
    EXPECT_TRUE(closes());
}

// The user's last doings after the clock was set may be fewer than four messages (a last
// move of the pointer, a last key): the idle time counts from the last of them, never from
// the fourth message before. Messages that a file dialog's time-out discounted count not,
// nor a window's own.
TEST_F(TTimersTest, TheIdleCloseCountsFromTheUsersLastMessageNotFromTheLastFourth) {
    struct TCase {
        const char* what;
        int after_clock; // messages after the clock was set, 40 s later
        bool discounted; // a file dialog's time-out came before them
        unsigned message;
        std::int64_t closes_at;
    };
    const TCase cases[] = {
        {"none", 0, false, WM_MOUSEMOVE, 1'000'100 + 61},
        {"one", 1, false, WM_MOUSEMOVE, 1'000'140 + 61},
        {"three", 3, false, WM_MOUSEMOVE, 1'000'140 + 61},
        {"a key", 1, false, WM_KEYUP, 1'000'140 + 61},
        {"three, discounted", 3, true, WM_MOUSEMOVE, 1'000'100 + 61},
        {"a window shown", 3, false, WM_SHOWWINDOW, 1'000'100 + 61},
    };
    tagMSG move{form->Handle(), WM_MOUSEMOVE, 0, 0};
    bool handled = false;
    IDLE_time = 1;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        shutting_dowN = false;
        num_active_msG = 0;
        plat::os::set_test_now(1'000'100);
        for (int i = 0; i < 4; ++i)
            form->MsgHandler(move, handled);
        ASSERT_EQ(idle_timE, 1'000'100);
        plat::os::set_test_now(1'000'140);
        if (c.discounted)
            num_active_msG = -5;
        tagMSG last{form->Handle(), c.message, 0, 0};
        for (int i = 0; i < c.after_clock; ++i)
            form->MsgHandler(last, handled);
        std::int64_t closed_at = 0;
        for (std::int64_t now = 1'000'140; now < 1'000'400 && closed_at == 0; ++now) {
            plat::os::set_test_now(now);
            idle();
            if (shutting_dowN)
                closed_at = now;
        }
        EXPECT_EQ(closed_at, c.closes_at);
    }
}

TEST_F(TTimersTest, NeitherWatcherClosesWithoutIdleTimeDuringASelfTestOrAViewWait) {
    struct TCase {
        const char* what;
        int idle_minutes;
        bool self_test, view_wait;
    };
    for (const TCase& c : {TCase{"idle time 0", 0, false, false}, TCase{"self-test", 2, true, false},
                           TCase{"view wait", 2, false, true}}) {
        SCOPED_TRACE(c.what);
        IDLE_time = c.idle_minutes;
        running_tesT = c.self_test;
        view_edit_waitinG = c.view_wait;
        idle_timE = 0;
        plat::os::set_test_now(10'000'000);
        move_mouse(5, 5);
        for (int second = 0; second < 3 * 60; ++second)
            form->pIdleTimer(form);
        idle();
        EXPECT_FALSE(shutting_dowN);
        Application->ProcessMessages();
        EXPECT_FALSE(closed());
    }
}

// The idle close comes while the user has walked away from an open dialog: the program must
// end all the same, the dialog's run ending as cancelled and no backup offered.
TEST_F(TTimersTest, AnIdleCloseEndsTheProgramThroughAnOpenDialogOrTimedWaitWithoutABackupOffer) {
    struct TCase {
        const char* what;
        std::function<void()> wait; // what the user walked away from
    };
    const TCase cases[] = {
        {"settings dialog", [this] { run_settings_dialog(form, false, false); }},
        {"timed wait", [this] { form->TimeDelay(30'000); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        Application->ClearTerminated();
        shutting_dowN = false;
        Application->SetMainForm(form);
        // The buttons are up: an ordinary close would offer a backup.
        ASSERT_EQ(TMainFormPeer::startup_state(*form), 0);
        IDLE_time = 1;
        idle_timE = 1'000'000;
        plat::os::set_test_now(1'000'000 + 61);
        bool backup_offered = false;
        TTimer watcher(nullptr);
        watcher.SetInterval(30);
        watcher.OnTimer = [this, &backup_offered](TObject*) {
            for (TForm* f : TForm::Forms())
                backup_offered = backup_offered || f->ClassName() == u"TBackupDialog";
            idle();
        };
        watcher.SetEnabled(true);
        const auto start = std::chrono::steady_clock::now();
        c.wait();
        watcher.SetEnabled(false);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_TRUE(shutting_dowN);
        EXPECT_TRUE(Application->Terminated());
        EXPECT_FALSE(backup_offered);
        for (TForm* f : TForm::Forms())
            EXPECT_NE(f->ClassName(), u"TPermDialog");
    }
    Application->SetMainForm(nullptr);
    Application->ClearTerminated();
}

TEST_F(TTimersTest, FileDialogTimeOutCountsItsOpenTimeAsIdle) {
    auto previous = set_program_hooks(std::make_unique<TMainProgramHooks>());
    plat::os::set_test_now(5'000'000);
    num_active_msG = 2;
    add_idle(60'000);
    EXPECT_EQ(idle_timE, 5'000'000 - 60 + 2);
    EXPECT_EQ(num_active_msG, -5);
    set_program_hooks(std::move(previous));
}

} // namespace
