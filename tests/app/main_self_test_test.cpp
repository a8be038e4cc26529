// The main window's hidden cipher test, on the real window: which clicks start and stop
// it, what it reports, and that the working folder ends as it began.

#include "tests/app/main_fixture.h"

#include <fstream>
#include <sstream>

#include "app/main/main_globals.h"
#include "app/main/main_timers.h"
#include "app/self_test/self_test.h"
#include "foundation/diag/messages.h"
#include "platform/os/clock.h"
#include "platform/vcl/tlabel.h"
#include "platform/vcl/tscreen.h"
#include "platform/vcl/ttimer.h"
#include "platform/vcl/vcl_testing.h"
#include "records/program/settings_vars.h"
#include "tests/support/form_control.h"

namespace {

// Compared byte for byte after a run, which is why the file is written and read in binary mode.
const char kContent[] = "A small file for the cipher test.\nSecond line.\n";

// Each test has a fresh main window and a working folder, and reads the outcome from the pResults
// label, the global running_tesT and the files in the folder.
class TSelfTest : public TAppTest {
protected:
    void SetUp() override {
        TAppTest::SetUp();
        form = make_main();
        ASSERT_NE(control<TLabel>(form, u"pResults"), nullptr);
    }
    // Calls the mouse handler directly, so no window has to be shown and a started run has ended
    // when this returns.
    void click(int x, int y) { FormMouseDown(*form, form, mbLeft, 0, x, y); }
    // The last pixel column and row of the client area.
    int right() const { return form->ClientWidth() - 1; }
    int bottom() const { return form->ClientHeight() - 1; }
    std::u16string results() const { return control<TLabel>(form, u"pResults")->Caption(); }
    bool exists(const char* name) const { return std::filesystem::exists(folder / name); }
    // A file that is not there reads as an empty string, so comparing with kContent also proves
    // that the file exists.
    std::string content(const char* name) const {
        std::ifstream in(folder / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    TZVMainForm* form = nullptr;
};

TEST_F(TSelfTest, WithoutTheTestFileTheEncryptionErrorIsReported) {
    // This is the innermost pixel of the start corner, which reaches from x = 0 to 20 and from 19
    // pixels above the last row down to it.
    click(20, bottom() - 19);
    const std::u16string r = results();
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(r.rfind(u"Could not encrypt file - error:\n", 0), 0u) << to_utf8(r);
    const std::u16string tail = u"\n#1\n\n*** TEST STOPPED ***";
    // Needed before the substr below: with a shorter text the unsigned subtraction would wrap
    // round and substr would throw.
    ASSERT_GE(r.size(), tail.size());
    EXPECT_EQ(r.substr(r.size() - tail.size()), tail);
    EXPECT_TRUE(control<TLabel>(form, u"pResults")->Visible());
    EXPECT_FALSE(control<TLabel>(form, u"pResults")->Transparent());
    EXPECT_FALSE(running_tesT);
    EXPECT_FALSE(exists("Backup.txt"));
    EXPECT_FALSE(exists("File-Small_txt.zve"));
}

TEST_F(TSelfTest, OnlyTheTwoBottomCornersAnswer) {
    control<TLabel>(form, u"pResults")->SetCaption(u"untouched");
    const struct {
        // Most of these points lie one pixel outside a corner: x = 21 misses the start corner by a
        // column, and bottom() - 20 misses either corner by a row.
        int x, y;
    } elsewhere[] = {{21, bottom()}, {0, bottom() - 20}, {300, 200}, {right() - 19, bottom() - 20}, {0, 0}};
    for (const auto& p : elsewhere) {
        // Set afresh for each point, so that a click wrongly taken as a stop shows up as false.
        // One wrongly taken as a start would replace the caption.
        running_tesT = true;
        click(p.x, p.y);
        EXPECT_TRUE(running_tesT) << p.x << "," << p.y;
        EXPECT_EQ(results(), u"untouched") << p.x << "," << p.y;
    }
    // The stop corner.
    click(right() - 19, bottom() - 19);
    EXPECT_FALSE(running_tesT);
    // With no test running, a press in the stop corner leaves both the flag and the label alone.
    click(right(), bottom());
    EXPECT_FALSE(running_tesT);
    EXPECT_EQ(results(), u"untouched");
}

TEST_F(TSelfTest, AStoppedRunLeavesTheFolderAsItWas) {
    std::ofstream(folder / "File-Small.txt", std::ios::binary) << kContent;
    // The idle watchers would close the program long before the run ends.
    main_forM = form;
    // One minute of idle time. Each tick below sets the count to 1 * 60 + 100 = 160 and moves the
    // clock on by an hour, so both watchers have every reason to close the program unless the
    // running test holds them back.
    IDLE_time = 1;
    plat::os::set_test_now(1773151620);
    int ticks = 0;
    bool closing_seen = false;
    std::u16string seen_during;
    auto* stopper = new TTimer(form);
    stopper->SetInterval(20);
    // Fires inside the click that starts the run, because the run lets timer messages through.
    // That is the one way this test can look at the folder and press the stop corner half way.
    stopper->OnTimer = [&](TObject*) {
        ++ticks;
        plat::os::set_test_now(1773151620 + ticks * 3600);
        // The mouse has not moved for far longer than the idle time.
        mouse_poS = Mouse->CursorPos();
        idle_counT = IDLE_time * 60 + 100;
        bool done = false;
        form->IdleHandler(form, done);
        form->pIdleTimer(form);
        // Latched, so a shutdown flag that was raised and lowered again between ticks is still
        // caught at the end.
        closing_seen = closing_seen || shutting_dowN;
        // Half way through, the small file is away and Backup.txt stands in its place. The checks
        // after the run prove that stopping puts this back.
        if (ticks == 5) {
            seen_during = results();
            EXPECT_TRUE(exists("Backup.txt"));
            EXPECT_FALSE(exists("File-Small.txt"));
            click(right(), bottom());
        }
    };
    // Does not return until the fifth tick has stopped the run, so everything below sees the
    // finished state.
    click(0, bottom());
    stopper->SetEnabled(false);
    EXPECT_GE(ticks, 5);
    EXPECT_FALSE(closing_seen);
    EXPECT_FALSE(shutting_dowN);
    EXPECT_FALSE(running_tesT);
    const std::u16string r = results();
    EXPECT_EQ(r.rfind(u"     Base pw: ", 0), 0u) << to_utf8(r);
    EXPECT_NE(r.find(u"\nbut sym pw: "), std::u16string::npos) << to_utf8(r);
    EXPECT_NE(r.find(u"\n => failed with error:\n"), std::u16string::npos) << to_utf8(r);
    EXPECT_NE(r.find(u"\nTry#1 Type: A pos: "), std::u16string::npos) << to_utf8(r);
    EXPECT_NE(r.find(u" #pws: "), std::u16string::npos) << to_utf8(r);
    EXPECT_EQ(r.find(u"both succeeded"), std::u16string::npos);
    EXPECT_NE(r.find(u"\n\n*** TEST STOPPED ***"), std::u16string::npos);
    EXPECT_FALSE(seen_during.empty());
    EXPECT_EQ(content("File-Small.txt"), kContent);
    EXPECT_FALSE(exists("Backup.txt"));
    EXPECT_FALSE(exists("File-Small_txt.zve"));
    EXPECT_TRUE(ui_->boxes.empty()) << shown();
}

// Real presses on the shown window: one press starts one run, and a press while it runs
// stops it.
TEST_F(TSelfTest, RealPressesStartOneRunAndStopIt) {
    use_real_metrics();
    make_program_records(folder);
    std::ofstream(folder / "File-Small.txt", std::ios::binary) << kContent;
    // Taken before the window is shown, so that the check below can tell whether the start closed
    // and freed it.
    const auto serial = form->Serial();
    form->Show();
    Application->ProcessMessages();
    ASSERT_TRUE(object_alive(form, serial));
    // The start is over; only the test runs.
    end_start(form);
    int ticks = 0;
    bool overran = false;
    auto* stopper = new TTimer(form);
    stopper->SetInterval(30);
    stopper->OnTimer = [&](TObject*) {
        ++ticks;
        if (ticks == 3)
            click_at(form, right() - 5, bottom() - 5);
        // A way out if the stop press is lost: after 40 ticks of 30 ms, at least 1.2 seconds, the
        // flag is cleared by hand. The test then fails on overran instead of hanging.
        if (ticks > 40) {
            overran = true;
            running_tesT = false;
        }
    };
    // The press is handled inside this call, so the timer has to be set up first.
    click_at(form, 5, bottom() - 5);
    stopper->SetEnabled(false);
    Application->ProcessMessages();
    EXPECT_FALSE(overran) << "the stop press was not seen, or the start press ran twice";
    EXPECT_NE(results().find(u"*** TEST STOPPED ***"), std::u16string::npos);
    EXPECT_EQ(content("File-Small.txt"), kContent);
    EXPECT_TRUE(grab_to_png(form, (build_folder / "main_self_test.png").string()));
}

} // namespace
