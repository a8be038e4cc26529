#include "tests/app/main_fixture.h"

#include "app/main/handover.h"
#include "app/main/main_globals.h"
#include "platform/os/window_registry.h"
#include "platform/vcl/vcl_testing.h"
#include "platform/vcl/window_messages.h"
#include "tests/app/main_form_peer.h"

#include <sys/wait.h>
#include <unistd.h>

namespace {

// A running copy's window that records the blocks and answers them as told.
class TBlockRecorder : public TBaseForm {
public:
    explicit TBlockRecorder(TComponent* owner) : TBaseForm(owner) {}
    String ClassName() const override { return u"TBlockRecorder"; }
    void Dispatch(TMessage& message) override {
        if (message.Msg == RG_SEND_BLOCK) {
            blocks.emplace_back(message.WParam, static_cast<std::uint64_t>(message.LParam));
            message.Result = reply;
            return;
        }
        TBaseForm::Dispatch(message);
    }
    std::vector<std::pair<std::uintptr_t, std::uint64_t>> blocks;
    std::intptr_t reply = 1;
};

class THandoverTest : public TAppTest {
protected:
    void SetUp() override {
        TAppTest::SetUp();
        RG_SEND_BLOCK = register_window_message(u"RG_SEND_BLOCK");
        make_program_records(folder);
        recorder = create_form<TBlockRecorder>(nullptr);
    }
    TBlockRecorder* recorder = nullptr;
};

TEST_F(THandoverTest, BlocksCarryTheByteCountFirstAndEightBytesEachWithZeroFill) {
    struct TCase {
        std::u16string text;
        std::vector<std::pair<std::uintptr_t, std::uint64_t>> blocks;
    };
    const TCase cases[] = {
        {u"abcdefgh", {{8, 0x6867666564636261}}},
        {u"abcdefghi", {{9, 0x6867666564636261}, {0, 0x69}}}, // seven zero bytes after the i
        {u"\u00E4", {{2, 0xA4C3}}},                           // UTF-8, not the low byte of the unit
        {u"\U0001F600.zve", {{8, 0x65767A2E80989FF0}}},
    };
    for (const TCase& c : cases) {
        recorder->blocks.clear();
        TString text(c.text.c_str());
        EXPECT_TRUE(send_msg_string(recorder->Handle(), text));
        EXPECT_EQ(recorder->blocks, c.blocks) << to_utf8(c.text);
    }
    EXPECT_TRUE(ui_->boxes.empty()) << shown();
}

TEST_F(THandoverTest, NamesUpTo255UnitsAreSentAndLongerOnesRefused) {
    TString longest(std::u16string(255, u'n').c_str());
    EXPECT_TRUE(send_msg_string(recorder->Handle(), longest));
    EXPECT_EQ(recorder->blocks.size(), 32u);
    EXPECT_EQ(recorder->blocks.front().first, 255u);
    EXPECT_EQ(recorder->blocks.back().second, 0x6E6E6E6E6E6E6Eu);
    EXPECT_TRUE(ui_->boxes.empty()) << shown();

    recorder->blocks.clear();
    TString too_long(std::u16string(256, u'n').c_str());
    EXPECT_FALSE(send_msg_string(recorder->Handle(), too_long));
    EXPECT_TRUE(recorder->blocks.empty());
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_NE(ui_->boxes[0].text.find(u"Message block is too long: 256"), std::u16string::npos) << shown();
}

TEST_F(THandoverTest, ARefusedBlockStopsTheSenderWithItsReport) {
    recorder->reply = 0;
    TString name(u"a-long-name.zve");
    EXPECT_FALSE(send_msg_string(recorder->Handle(), name));
    EXPECT_EQ(recorder->blocks.size(), 1u);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_NE(ui_->boxes[0].text.find(u"File name not sent to duplicate copy"), std::u16string::npos) << shown();
}

TEST_F(THandoverTest, TheMainWindowReceivesNamesUnchanged) {
    TZVMainForm* form = make_main();
    const std::vector<std::u16string> names{u"/home/u/\u00E4rger.zve", u"\u0416.zve", u"/d/\U0001F512 keys.zve",
                                            std::u16string(255, u'x'), u"\u0416.zve"};
    for (const std::u16string& name : names) {
        TString text(name.c_str());
        ASSERT_TRUE(send_msg_string(form->Handle(), text)) << shown();
    }
    // The first waits to be opened, the others behind it in the order handed, none lost.
    std::vector<std::u16string> waiting{str(file_to_opeN)};
    for (const TString& name : handed_files())
        waiting.push_back(str(name));
    EXPECT_EQ(waiting, names);
    EXPECT_TRUE(ui_->boxes.empty()) << shown();
}

TEST_F(THandoverTest, TheMainWindowRefusesBlocksThatMakeNoName) {
    TZVMainForm* form = make_main();
    file_to_opeN = u"kept.zve";
    struct TCase {
        const char* what;
        std::vector<std::pair<std::uintptr_t, std::uint64_t>> blocks; // the last one is refused
    };
    const TCase cases[] = {
        {"invalid UTF-8", {{2, 0xC3FF}}},
        {"a cut-off sequence", {{1, 0xC3}}},
        {"a zero byte inside the count", {{3, 0x610061}}},
        {"a further block with no text begun", {{0, 0x61}}},
        {"a count above 765 bytes", {{766, 0x61}}},
        {"a block after the text ended", {{1, 0x61}, {0, 0x62}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::intptr_t result = -1;
        for (const auto& [wparam, lparam] : c.blocks)
            result = send_message(form->Handle(), RG_SEND_BLOCK, wparam, static_cast<std::intptr_t>(lparam));
        EXPECT_EQ(result, 0);
        file_to_opeN = u"kept.zve";
    }
    // The refusals leave no half text behind: the next name arrives whole.
    TString name(u"next.zve");
    EXPECT_TRUE(send_msg_string(form->Handle(), name));
    EXPECT_EQ(str(file_to_opeN), u"kept.zve");
    ASSERT_FALSE(handed_files().empty());
    EXPECT_EQ(str(handed_files().back()), u"next.zve");
}

// A login whose dialog stands behind the main window while a second copy hands a name over.
struct THandedLogin {
    static TForm* dialog;
    static bool came_forward;
    static bool run(TForm* owner, char, HWND& window) {
        dialog->Show();
        owner->BringToFront();
        Application->ProcessMessages();
        window = dialog->Handle();
        TString name(u"a.zve");
        EXPECT_TRUE(send_msg_string(owner->Handle(), name));
        EXPECT_EQ(str(file_to_opeN), u"a.zve");
        came_forward = wait_until([] { return active_form_handle() == dialog->Handle(); }, 1000);
        window = nullptr;
        return true;
    }
};
TForm* THandedLogin::dialog = nullptr;
bool THandedLogin::came_forward = false;

TEST_F(THandoverTest, AHandOverBringsTheLoginForwardAfterItsReply) {
    TZVMainForm* form = make_main();
    const std::uint64_t serial = form->Serial();
    form->Show();
    Application->ProcessMessages();
    ASSERT_TRUE(object_alive(form, serial)) << shown();
    THandedLogin::dialog = create_form<TTestDialog>(nullptr);
    THandedLogin::came_forward = false;
    run_login = THandedLogin::run;
    EXPECT_TRUE(form->GetPassword());
    EXPECT_TRUE(THandedLogin::came_forward);
    EXPECT_TRUE(ui_->boxes.empty()) << shown();
}

TEST_F(THandoverTest, AnotherProcessHandsANameOverTheSocket) {
    TZVMainForm* form = make_main();
    form->Show();
    Application->ProcessMessages();
    const std::u16string name = u"/home/\u00E4\u0416/\U0001F512 file with a long name.zve";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The second copy: finds the running window by its class and sends.
        plat::os::reset_window_registry();
        std::vector<plat::os::TWindowEntry> found;
        TString text(name.c_str());
        const bool sent = plat::os::find_windows("TZVMainForm", "", found) && !found.empty() &&
                          send_msg_string(plat::os::window_handle_of(found.front()), text);
        ::_exit(sent ? 0 : 1);
    }
    EXPECT_TRUE(wait_until([&] { return str(file_to_opeN) == name; }, 20000)) << to_utf8(str(file_to_opeN));
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(THandoverTest, ReceiveMsgStringAssemblesIntoItsArgumentOnly) {
    file_to_opeN = u"kept.zve";
    TString out;
    EXPECT_FALSE(receive_msg_string(out, 9, 0x6867666564636261));
    EXPECT_TRUE(receive_msg_string(out, 0, 0x69));
    EXPECT_EQ(str(out), u"abcdefghi");
    EXPECT_TRUE(receive_msg_string(out, 3, 0x6196D0));
    EXPECT_EQ(str(out), u"\u0416a");
    EXPECT_EQ(str(file_to_opeN), u"kept.zve");
}

// Where the desktop lets no window of the program come forward, one box says what the
// program waits for (the master password at the login, else the window, by its caption) and
// what was handed over meanwhile; while it is open, further hand-overs add no second box.
TEST_F(THandoverTest, OneBoxAtATimeSaysWhatTheWindowThatCannotComeForwardWaitsFor) {
    TZVMainForm* main = make_main(); // not shown: it cannot come forward
    int nested = 0;
    ui_->on_box = [&](const TShownBox&) {
        if (nested++ == 0)
            main->MoveToTop(main->Handle());
    };
    main->MoveToTop(main->Handle());
    ASSERT_EQ(ui_->boxes.size(), 1u) << shown();
    EXPECT_EQ(ui_->boxes[0].text,
              u"Data Zelvane is already started: its window \"" + main->Caption() + u"\" is behind another window");

    TMessage block{RG_SEND_BLOCK, 5, 0x65767A2E61, 0};
    main->ReceiveBlock(block);
    EXPECT_EQ(block.Result, 1);
    hand_file(u"/f/b.zve");
    auto* login = create_form<TTestDialog>(nullptr); // nor can the login
    TMainFormPeer::set_login_window(*main, login->Handle());
    nested = 0;
    ui_->on_box = [&](const TShownBox&) {
        if (nested++ == 0) {
            hand_file(u"/f/c.zve");
            main->MoveToTop(login->Handle());
            EXPECT_TRUE(main->ToldNotForward(login->Handle()));
            Application->ProcessMessages();
        }
    };
    main->MoveToTop(login->Handle());
    ASSERT_EQ(ui_->boxes.size(), 2u) << shown();
    EXPECT_EQ(ui_->boxes[1].text,
              std::u16string(LOGIN_BEHIND_TEXT) +
                  u"\n\nThese files open once you are done with that window:\n   a.zve\n   /f/b.zve");
    EXPECT_EQ(handed_files().size(), 2u);
    TMainFormPeer::set_login_window(*main, nullptr);
}

// The box that a window is behind another is owed only while the handed file still waits: a
// file whose decrypt dialog has opened (over a dialog that runs, such as the settings) waits for
// nothing, one handed behind it does, and is named.
TEST_F(THandoverTest, OnlyAFileThatStillWaitsIsToldAsWaiting) {
    struct TWaitCase {
        const char* what;
        const char16_t* opening; // file_to_opeN
        bool open_now;           // its decrypt dialog runs
        const char16_t* behind;  // handed behind it, or nullptr
        const char16_t* asked;
        bool waits;
    } const cases[] = {
        {"its dialog is open", u"/f/a.zve", true, nullptr, u"/f/a.zve", false},
        {"its dialog is yet to open", u"/f/a.zve", false, nullptr, u"/f/a.zve", true},
        {"behind another's open dialog", u"/f/a.zve", true, u"/f/b.zve", u"/f/b.zve", true},
        {"opened and done", u"/f/b.zve", true, nullptr, u"/f/a.zve", false},
    };
    for (const TWaitCase& c : cases) {
        SCOPED_TRACE(c.what);
        file_to_opeN = u"";
        while (!handed_files().empty())
            next_handed_file();
        hand_file(c.opening);
        if (c.behind)
            hand_file(c.behind);
        EXPECT_EQ(handed_file_waits(c.asked, c.open_now), c.waits);
    }
    file_to_opeN = u"";
    while (!handed_files().empty())
        next_handed_file();
}

// A second start asked for the window, which did not come: the running copy says what it
// waits for, from its loop once the other copy has its answer, and answers that it told.
TEST_F(THandoverTest, ASecondStartsRequestThatCannotBeMetIsToldByTheRunningCopy) {
    TZVMainForm* main = make_main();
    auto* login = create_form<TTestDialog>(nullptr);
    TMainFormPeer::set_login_window(*main, login->Handle());
    EXPECT_TRUE(main->ToldNotForward(login->Handle()));
    EXPECT_TRUE(ui_->boxes.empty()) << "not before the answer";
    ASSERT_TRUE(wait_until([&] { return !ui_->boxes.empty(); }, 20000));
    ASSERT_EQ(ui_->boxes.size(), 1u) << shown();
    EXPECT_EQ(ui_->boxes[0].text, LOGIN_BEHIND_TEXT);
    TMainFormPeer::set_login_window(*main, nullptr);
}

} // namespace
