/*
 * Follows the main window's first show from the outside: the start steps, the login request, the
 * offer to register the file type, the hand-over to a copy already running and the deletion of a
 * progress window. Each test writes the program's records, shows the form through show_main and
 * then reads globals, message boxes and the form's startup state. Some outcomes are only queued by
 * the show, so tests pump messages or call settle before checking them. A start that fails frees
 * the window, so the form may be touched afterwards only if closed() says it is still there.
 */
#include "tests/app/main_fixture.h"

#include <fstream>

#include "app/main/main_globals.h"
#include "forms/progress/progress_window.h"
#include "forms/text/layout_measures.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "platform/os/window_registry.h"
#include "platform/vcl/tmenus.h"
#include "platform/vcl/tshapes.h"
#include "platform/vcl/ttimer.h"
#include "platform/vcl/vcl_testing.h"
#include "platform/vcl/window_messages.h"
#include "records/program/profile.h"
#include "tests/app/main_form_peer.h"
#include "tests/forms/shown_texts.h"
#include "tests/support/form_control.h"
#include "tests/support/layout_check.h"

namespace {

class TMainShowTest : public TAppTest {
protected:
    void SetUp() override {
        TAppTest::SetUp();
        make_program_records(folder);
    }
    // Shows the window and, unless told not to, lets what its first show queued run.
    TZVMainForm* show_main(bool run_queue = true) {
        TZVMainForm* form = make_main();
        // Must be read before Show, because running the queue may free the form, after which only
        // the pointer and this number may be used.
        serial = form->Serial();
        form->Show();
        if (run_queue)
            Application->ProcessMessages();
        return form;
    }
    // Takes a pointer that may already be dangling; whether it still stands for the same window is
    // decided by the serial kept in show_main.
    bool closed(TZVMainForm* form) { return !object_alive(form, serial); }
    std::uint64_t serial = 0;
};

TEST_F(TMainShowTest, FirstShowStartsTheRunAndAsksForTheMasterPasswordOnce) {
    // The splash lasts until the start timer's first tick, which only this test gives.
    hold_timer_ticks(true);
    TZVMainForm* form = show_main();
    EXPECT_EQ(login_calls, 1);
    ASSERT_FALSE(closed(form));
    EXPECT_EQ(main_wiN, form->Handle());
    EXPECT_EQ(global_DCP, form->Canvas());
    EXPECT_NE(RG_SEND_BLOCK, 0u);
    // The number of a registered message differs between runs, so the test looks at its name and
    // otherwise only asks that it is not 0.
    EXPECT_EQ(window_message_name(RG_SEND_BLOCK), u"RG_SEND_BLOCK");
    EXPECT_TRUE(prog_initializeD);
    EXPECT_EQ(main_winP, form);
    EXPECT_FALSE(control<TMenuItem>(form, u"pFileMenu")->Visible());
    EXPECT_FALSE(control<TMenuItem>(form, u"pHelpMenu")->Visible());
    EXPECT_EQ(TMainFormPeer::efile_button(*form).Picture(), control<TImage>(form, u"EFile"));
    EXPECT_EQ(TMainFormPeer::email_button(*form).Picture(), control<TImage>(form, u"EmailBtn"));
    // No base form's show ran: neither recoloured (back_coloR is clWindow) nor scaled.
    EXPECT_EQ(form->Color(), clInfoBk);
    EXPECT_EQ(form->ClientWidth(), 632);
    EXPECT_TRUE(Application->OnIdle);
    EXPECT_TRUE(Application->OnMessage);
    // 1 means that the start is under way; a start that failed leaves -1, as the next test shows.
    EXPECT_EQ(TMainFormPeer::startup_state(*form), 1);
    EXPECT_TRUE(control<TTimer>(form, u"pVersion")->Enabled());
    EXPECT_EQ(main_forM, form);
    EXPECT_TRUE(ui_->boxes.empty()) << shown();
    hold_timer_ticks(false);
}

TEST_F(TMainShowTest, AFailedProfileReadOrLoginQueuesTheCloseWithoutSplash) {
    struct TCase {
        const char* what;
        bool profile;
        bool login;
        int login_calls;
    };
    // The number of logins shows the order of the steps: without a profile the password is never
    // asked for, while a refused login has been asked for once.
    for (const TCase& c : {TCase{"no profile", false, true, 0}, TCase{"login refused", true, false, 1}}) {
        SCOPED_TRACE(c.what);
        // The case before may have left the profile open or deleted its file, so it is closed and
        // the records are written again.
        close_profile();
        make_program_records(folder);
        if (!c.profile)
            std::filesystem::remove(folder / "Profile.phf");
        login_answer = c.login;
        login_calls = 0;
        // The queued close frees the window: its state is read before the queue runs.
        TZVMainForm* form = show_main(false);
        EXPECT_EQ(login_calls, c.login_calls);
        EXPECT_EQ(TMainFormPeer::startup_state(*form), -1);
        // The close was only queued by the show, so messages have to run until the form is gone.
        EXPECT_TRUE(settle([&] { return closed(form); }));
        EXPECT_EQ(main_forM, nullptr);
    }
}

TEST_F(TMainShowTest, FirstShowOffersToTakeOverZveFilesFromAnotherProgram) {
    // Makes another program the handler of the .zve type in the folder's own desktop settings. The
    // desktop file below supplies the name "Hex Viewer" that the question must show.
    std::ofstream(folder / "xdg/config/mimeapps.list") << "[Added Associations]\napplication/x-zve=viewer.desktop;\n";
    std::filesystem::create_directories(folder / "xdg/sysdata/applications");
    std::ofstream(folder / "xdg/sysdata/applications/viewer.desktop")
        << "[Desktop Entry]\nName=Hex Viewer\nExec=/usr/bin/hexview %f\n";
    exe_namE = (folder / "zelvane").c_str();
    // The answer has to be waiting before the window is shown, since the question comes up during
    // the first show.
    ui_->answers = {mb::IDYES};
    show_main();
    ASSERT_EQ(ui_->boxes.size(), 1u) << shown();
    EXPECT_EQ(ui_->boxes[0].title, u"Register File Type:");
    EXPECT_NE(ui_->boxes[0].text.find(u"Hex Viewer\n\nIs it OK to fix this setting?"), std::u16string::npos);
    // Answering yes writes the program's own desktop entry among the user's applications, and the
    // login still follows.
    EXPECT_TRUE(std::filesystem::exists(folder / "xdg/data/applications/Quenor.DataZelvane.v1.desktop"));
    EXPECT_EQ(login_calls, 1);
}

// The window of a copy that already runs, in this process: it takes every block.
class TRunningCopy : public TBaseForm {
public:
    explicit TRunningCopy(TComponent* owner) : TBaseForm(owner) {}
    String ClassName() const override { return u"TRunningCopy"; }
    void Dispatch(TMessage& message) override {
        // Looks the number up by name, as a separate copy of the program would, since registering
        // one name twice gives the same message.
        if (message.Msg == register_window_message(u"RG_SEND_BLOCK")) {
            blocks.emplace_back(message.WParam, message.LParam);
            // The reply to the sender: a result other than 0 tells it that the block was taken.
            message.Result = 1;
            return;
        }
        TBaseForm::Dispatch(message);
    }
    std::vector<std::pair<std::uintptr_t, std::intptr_t>> blocks;
};

TEST_F(TMainShowTest, ASecondCopyHandsItsFileOverAndClosesWithoutLogin) {
    auto* running = create_form<TRunningCopy>(nullptr);
    // A window handle here makes the start treat the form as a second copy, whose work is to pass
    // on file_to_opeN and close.
    dup_handlE = running->Handle();
    file_to_opeN = u"a.zve";
    TZVMainForm* form = show_main();
    EXPECT_TRUE(settle([&] { return closed(form); }));
    EXPECT_EQ(login_calls, 0);
    ASSERT_EQ(running->blocks.size(), 1u);
    // WParam carries the number of bytes and LParam the bytes themselves. In hexadecimal "a.zve"
    // is 61 2E 7A 76 65, and with the first byte lowest that reads 0x65767A2E61.
    EXPECT_EQ(running->blocks[0].first, 5u);
    EXPECT_EQ(running->blocks[0].second, 0x65767A2E61); // "a.zve", first byte lowest
    // Steps after the hand-over never ran.
    EXPECT_FALSE(prog_initializeD);
    EXPECT_EQ(main_forM, nullptr);
    EXPECT_TRUE(ui_->boxes.empty()) << shown();
}

TEST_F(TMainShowTest, AFinishedProgressWindowIsDeletedThroughTheMainWindowAndLeavesTheRegistry) {
    TZVMainForm* form = show_main();
    ASSERT_FALSE(closed(form));
    show_progress_msg(u"Backing up Profile.phf", 10, false, nullptr);
    ASSERT_NE(progress_dialoGP, nullptr);
    std::vector<plat::os::TWindowEntry> found;
    // Finding exactly one entry first gives the later empty result its meaning; a wrong class name
    // would find nothing both times.
    ASSERT_TRUE(plat::os::find_windows("TProgressMsgWindow", "", found));
    EXPECT_EQ(found.size(), 1u);
    end_progress_msg();
    // end_progress_msg does not delete the window at once, so messages must run until the global
    // pointer is cleared.
    EXPECT_TRUE(settle([] { return progress_dialoGP == nullptr; }));
    ASSERT_TRUE(plat::os::find_windows("TProgressMsgWindow", "", found));
    EXPECT_TRUE(found.empty());
    EXPECT_FALSE(closed(form));
}

TEST_F(TMainShowTest, ScreenshotOfTheFinishedStartWithOneButtonUnderTheMouse) {
    use_real_metrics();
    TZVMainForm* form = show_main();
    ASSERT_FALSE(closed(form));
    // Ends the start sequence first, so that the picture shows the finished window.
    end_start(form);
    control<TImage>(form, u"KeysBtn")->OnMouseEnter(control<TImage>(form, u"KeysBtn"));
    // The frame under the mouse is the base plus one, so 1 means that this button's frames start
    // at 0.
    EXPECT_EQ(TMainFormPeer::keys_button(*form).Shown(), 1);
    Application->ProcessMessages();
    EXPECT_TRUE(shows(form, {u"The Data Zelvane", u"About", u"How To Use The Data Zelvane", u"Backup"}));
    expect_finished_look(form, "main_window", (build_folder / "main_window.png").string());
}

} // namespace
