// The install-type step through scripted answers and real file dialogs, the drive check,
// data-file names, and what the two folders it fills change in the copy and the shortcuts.

#include "forms/message/message_box.h"
#include "platform/vcl/vcl_testing.h"
#include "setup/wizard/install_type.h"
#include "tests/forms/dialogs_fixture.h"
#include "tests/forms/shown_texts.h"
#include "tests/setup/question_fixture.h"
#include "tests/support/form_control.h"
#include "tests/support/layout_check.h"

namespace {

// What the question box returns: FIRST to THIRD for buttons[0] to buttons[2], and CLOSED for the
// close box. The Screenshot test ties pButton1 to FIRST on the real box.
constexpr int FIRST = 3, SECOND = 4, THIRD = 5, CLOSED = 2;

// Follows the install folder in the question for the host "LX"; the Mac host gets another text and
// other buttons.
constexpr char16_t QUESTION_TAIL[] =
    u"\n\nHow should it be setup?\n   for a single user,\n   as a server to be accessed over the network or,\n"
    u"   as a client that will access the data on the server?";
constexpr char16_t FILE_TITLE[] = u"Find and double-click any Zelvane data file on the server:";

// Runs prep_copy() with scripted answers in place of a user. The step works on the fixture's own
// strings and counters through pointers and callbacks, so a test sets them before the call and
// reads the results from them afterwards.
class InstallType : public TDialogsTest {
protected:
    void SetUp() override {
        TDialogsTest::SetUp();
        home_folder = make_test_folder("home/ann");
        share = make_test_folder("mnt/share");
        plat::os::TVolume c;
        c.letter = 'C';
        c.root = home_folder;
        plat::os::TVolume d;
        d.letter = 'D';
        d.root = share;
        // Makes files below share count as lying on a server, while those below home_folder count
        // as local; the client choice depends on this.
        d.drive_type = plat::os::DRIVE_REMOTE;
        plat::os::set_volume_table(std::vector<plat::os::TVolume>{c, d});
        install = u16(make_test_folder("home/ann/Zelvane")).c_str();
        // The step keeps pointers, so a later assignment to install, in a test or in new_folder,
        // is what prep_copy() sees next. The strings have to live as long as the step.
        step.install_folder = &install;
        step.server_data_folder = &server;
        step.data_folder = &data;
        step.platform_bits = &bits;
        step.host_name = u"LX";
        // Stands in for the folder page. prep_copy() passes true when the user asks for another
        // folder and false for the check before the copy, and folder_calls records the order. Only
        // a browse with picked set changes the folder; the result is new_folder_result for both
        // kinds of call.
        step.new_folder = [this](bool browse) {
            folder_calls.push_back(browse);
            if (browse && !picked.empty())
                install = u16(picked).c_str();
            return new_folder_result;
        };
        step.show_copy_controls = [this] { ++copy_controls; };
    }
    // One queue serves every scripted box in the order shown, notices and warnings as well as the
    // question, so a test must list an answer for each of them.
    void answers(std::initializer_list<int> list) { ui_->answers.assign(list.begin(), list.end()); }
    // The install-type questions asked so far.
    std::vector<std::u16string> questions() {
        std::vector<std::u16string> out;
        for (const TShownBox& b : ui_->boxes)
            if (b.title == u"Install type:")
                out.push_back(b.text);
        return out;
    }
    // The boxes under any other title, in the order shown. Their indexes therefore differ from
    // those in ui_->boxes.
    std::vector<std::u16string> notices() {
        std::vector<std::u16string> out;
        for (const TShownBox& b : ui_->boxes)
            if (b.title != u"Install type:")
                out.push_back(b.text);
        return out;
    }

    // Gives the test a home of its own; the user's data folder is then found below its root.
    TPrivateHome private_home;
    std::string home_folder;
    std::string share;
    TString install, server, data;
    int bits = 0;
    TInstallTypeStep step;
    std::vector<bool> folder_calls;
    bool new_folder_result = true;
    std::string picked;
    int copy_controls = 0;
};

TEST_F(InstallType, SingleUserOrServerKeepsTheDataWithTheProgram) {
    // Left in the install folder to show that prep_copy() removes it, as the last check of this
    // test expects.
    const std::string debug = make_file("home/ann/Zelvane/Debug.txt");
    // A value from an earlier client choice, which the single-user answer has to clear.
    server = u"/stale/server";
    answers({FIRST});
    EXPECT_TRUE(prep_copy(step));
    ASSERT_EQ(ui_->boxes.size(), 1u);
    const TShownBox& box = ui_->boxes[0];
    EXPECT_TRUE(box.own_form);
    EXPECT_EQ(box.title, u"Install type:");
    EXPECT_EQ(box.text, u"The software will be installed in:\n    " + u16(home_folder + "/Zelvane") + QUESTION_TAIL);
    EXPECT_EQ(box.buttons[0], u"Single User or Server");
    EXPECT_EQ(box.buttons[1], u"Change Folder...");
    EXPECT_EQ(box.buttons[2], u"Client");
    // One call with false: the folder is checked but no picker is opened.
    EXPECT_EQ(folder_calls, std::vector<bool>{false});
    EXPECT_EQ(str(server), u"");
    EXPECT_EQ(str(data), u"");
    EXPECT_EQ(copy_controls, 1);
    EXPECT_FALSE(std::filesystem::exists(debug));
}

TEST_F(InstallType, ChangeFolderAsksAgainForTheNewFolder) {
    picked = make_test_folder("home/ann/Apps/Crypt");
    answers({SECOND, FIRST});
    EXPECT_TRUE(prep_copy(step));
    const auto asked = questions();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[1].find(u16(picked)), std::u16string::npos);
    // SECOND opens the picker (true) and brings the question back with the new folder; FIRST then
    // has that folder checked (false).
    EXPECT_EQ(folder_calls, (std::vector<bool>{true, false}));
}

TEST_F(InstallType, EndsWithoutCopyWhenAChoiceFails) {
    // folder_calls shows how far each case gets: the close box ends before any call, and a failed
    // pick ends without a second question.
    struct Case {
        const char* name;
        std::vector<int> answers;
        bool new_folder_ok;
        std::vector<bool> folder_calls;
    } cases[] = {
        {"the close box", {CLOSED}, true, {}},
        {"the folder picker fails", {SECOND}, false, {true}},
        {"the folder check fails", {FIRST}, false, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui_->boxes.clear();
        folder_calls.clear();
        ui_->answers.assign(c.answers.begin(), c.answers.end());
        new_folder_result = c.new_folder_ok;
        EXPECT_FALSE(prep_copy(step));
        EXPECT_EQ(folder_calls, c.folder_calls);
        // Not reset between the cases, since none of them may reach the copy controls and the
        // count stays 0 throughout.
        EXPECT_EQ(copy_controls, 0);
    }
}

TEST_F(InstallType, ClientOnARemoteDataFileUsesItsFolder) {
    const std::string file = make_file("mnt/share/Zelvane/Profile.phf");
    script({[&](TDialogOnScreen& d) {
        EXPECT_EQ(d.Title(), FILE_TITLE);
        EXPECT_EQ(d.Filters(), std::vector<String>{u"Data Files (*.PHF)"});
        d.Choose(u16(file));
    }});
    // THIRD answers the question and IDOK the notice that follows it; only then does the file
    // dialog open.
    answers({THIRD, mb::IDOK});
    EXPECT_TRUE(prep_copy(step));
    EXPECT_EQ(dialogs_seen, 1);
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_EQ(notices()[0].rfind(u"You have chosen to install the software as a client\n", 0), 0u);
    EXPECT_NE(notices()[0].find(u"(All data files end in .PHF)"), std::u16string::npos);
    // The server folder is the chosen file's folder, without the file name.
    EXPECT_EQ(str(server), u16(share + "/Zelvane"));
    EXPECT_EQ(str(data), u"");
    EXPECT_EQ(folder_calls, std::vector<bool>{false});
    EXPECT_EQ(copy_controls, 1);
}

TEST_F(InstallType, ClientChoosingElsewhereIsAskedAgain) {
    const std::string local = make_file("home/ann/Old/Profile.phf");
    // On the remote volume but not a .PHF file, so the place is right and the kind is wrong; the
    // file above has the opposite fault.
    const std::string not_data = make_file("mnt/share/Zelvane/notes.txt");
    script({[&](TDialogOnScreen& d) { d.Choose(u16(local)); }, [&](TDialogOnScreen& d) { d.Choose(u16(not_data)); }});
    // Three rounds. THIRD, OK for the client notice, the local file is chosen, OK for its message;
    // then the same again with the wrong kind of file; FIRST ends it. That makes three questions
    // and four notices, with the client notice at 0 and 2 and the two messages at 1 and 3.
    answers({THIRD, mb::IDOK, mb::IDOK, THIRD, mb::IDOK, mb::IDOK, FIRST});
    EXPECT_TRUE(prep_copy(step));
    EXPECT_EQ(questions().size(), 3u);
    const auto told = notices();
    ASSERT_EQ(told.size(), 4u);
    EXPECT_EQ(told[1], u"Find and double-click any Zelvane data file on the server\n"
                       u"   instead of choosing one on your computer");
    EXPECT_EQ(told[3], FILE_TITLE);
    EXPECT_EQ(str(server), u"") << "the single-user answer at the end";
}

TEST_F(InstallType, ClientCancellingTheFileDialogEnds) {
    script({[](TDialogOnScreen& d) { d.Cancel(); }});
    answers({THIRD, mb::IDOK});
    EXPECT_FALSE(prep_copy(step));
    // Cancelling ends the step before the folder check, so new_folder is not called at all.
    EXPECT_TRUE(folder_calls.empty());
}

TEST_F(InstallType, ProgramFilesPutsTheDataUnderTheUsersDataFolder) {
    // Set after SetUp; the step sees it through its pointer. The "Program Files" part moves the
    // data elsewhere, and the last part of the path, "Crypt", becomes the name of the data folder.
    install = u16(make_test_folder("home/ann/Program Files/Crypt")).c_str();
    answers({FIRST});
    EXPECT_TRUE(prep_copy(step));
    const std::filesystem::path expected = private_home.root / "data" / "Crypt";
    EXPECT_EQ(str(data), u16(expected.string()));
    // prep_copy() makes the folder itself; the test only works out its path.
    EXPECT_TRUE(std::filesystem::is_directory(expected));
}

TEST_F(InstallType, OthersStillRunningAreAskedAbout) {
    // Made once for both rounds. The second round still expects the warning, so answering No has
    // to leave the file in place.
    make_file("home/ann/Zelvane/BUSY.TXT");
    for (const int reply : {mb::IDNO, mb::IDYES}) {
        SCOPED_TRACE(reply);
        ui_->boxes.clear();
        copy_controls = 0;
        // The type question takes FIRST and the warning takes the reply, which puts the warning at
        // index 1 of the boxes.
        answers({FIRST, reply});
        EXPECT_EQ(prep_copy(step), reply == mb::IDYES);
        ASSERT_EQ(ui_->boxes.size(), 2u);
        const TShownBox& box = ui_->boxes[1];
        EXPECT_EQ(box.title, u"Warning:");
        EXPECT_EQ(box.type, mb::YESNO | mb::ICONSTOP);
        EXPECT_EQ(box.text, u"Some users on the network are running\nthe software you are trying to install.\n\n"
                            u"All users should exit the software, before installing.\n   (" +
                                u16(home_folder + "/Zelvane/BUSY.TXT") + u")\n\nInstall anyway?");
        // Yes goes on to the copy controls and No stops before them. The count is set back to 0 in
        // each round so that it can be compared exactly.
        EXPECT_EQ(copy_controls, reply == mb::IDYES ? 1 : 0);
    }
}

TEST_F(InstallType, MacHostButtonsSetThePlatformBits) {
    // With this host the first and third buttons choose the platform and both lead on to the copy:
    // the third opens no file dialog here. The second still changes the folder and asks again.
    step.host_name = u"Mac";
    struct Case {
        std::vector<int> answers;
        int bits;
        std::vector<bool> folder_calls;
    } cases[] = {
        {{FIRST}, 64, {false}},
        {{THIRD}, 32, {false}},
        {{SECOND, THIRD}, 32, {true, false}},
    };
    for (const Case& c : cases) {
        ui_->boxes.clear();
        folder_calls.clear();
        // Two cases in a row expect 32, so without this reset a value left by the one before could
        // pass for a result.
        bits = 0;
        ui_->answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_TRUE(prep_copy(step));
        EXPECT_EQ(bits, c.bits);
        EXPECT_EQ(folder_calls, c.folder_calls);
        const TShownBox& box = ui_->boxes[0];
        EXPECT_NE(box.text.find(u"\n\nTo install in a different folder,\nclick on 'Change Folder...'\n\n"
                                u"Which are you using?"),
                  std::u16string::npos);
        EXPECT_EQ(box.buttons[0], u"Crossover (64-Bit)");
        EXPECT_EQ(box.buttons[2], u"Playonmac (32-Bit)");
    }
}

TEST_F(InstallType, Screenshot) {
    use_real_metrics();
    // A monitor of fixed size, with 40 pixels at the bottom outside the work area, so that the box
    // is placed the same way on every machine.
    Screen->SetTestMonitors({TMonitor(0, {0, 0, 1280, 1024}, {0, 0, 1280, 984})});
    TString text;
    install_type_text(text, TString(u"/home/ann/.local/share/Zelvane"), TString(u"LX"));
    // msg_box() returns only once the box is answered, so the checks and the click have to run
    // from a timer while it is open.
    TTimer shot(nullptr);
    shot.SetInterval(5);
    shot.OnTimer = [&](TObject*) {
        // A tick that comes before the box is showing finds nothing and leaves the timer on, so
        // the next one tries again.
        for (TForm* f : TForm::Forms())
            if (auto* box = dynamic_cast<TpMessageBox*>(f); box && box->Showing()) {
                // Stopped before the checks, since a tick that arrived during them would start the
                // same checks again.
                shot.SetEnabled(false);
                EXPECT_TRUE(shows(box, {u"Install type:", u"The software will be installed in:",
                                        u"Single User or Server", u"Client"}));
                expect_finished_look(box, "install_type", "install_type.png");
                // Closes the box and so lets msg_box() return; without this click the test would
                // wait without end.
                control<TButton>(box, u"pButton1")->Click();
                return;
            }
    };
    shot.SetEnabled(true);
    // The real box, as the vcl service shows it in the installer.
    EXPECT_EQ(msg_box(nullptr, text.Str_ptr(), u"Install type:", u"Single User or Server", u"Change Folder...",
                      u"Client", TAlignment::taLeftJustify, 0, false),
              FIRST);
}

TEST(InstallTypeRules, DataFileNames) {
    // The ending alone does not decide: "Profile.phf" is a data file, but a second dot, as in
    // "a.b.phf", or nothing before the dot, as in ".phf", makes the answer no.
    struct Case {
        const char16_t* name;
        bool data;
    } cases[] = {
        {u"Notes.txt", true},   {u"Profile.phf", true}, {u"a.b.phf", false}, {u".phf", false},
        {u"picture.JPG", true}, {u"zelvane", false},    {u"run.bat", true},  {u"Help.chm", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_data_file(TString(c.name)), c.data) << to_utf8(c.name);
}

TEST(InstallTypeRules, EachFolderChangesTheCopyAndTheShortcuts) {
    const TString install(u"/home/ann/Zelvane"), none(u""), server(u"/mnt/share/Zelvane"),
        data(u"/home/ann/.local/share/Zelvane"), settings(u"Zelvane.phf");
    // A client takes only the program's own files.
    struct Entry {
        // The settings file is the one .phf in this list that a client takes, and its name is
        // matched whatever the case of its letters: "ZELVANE.PHF" passes for "Zelvane.phf".
        const char16_t* entry;
        bool client;
    } entries[] = {
        {u"setup", true},       {u"zelvane", true},      {u"Help", true},         {u"Zelvane.phf", true},
        {u"ZELVANE.PHF", true}, {u"Profile.phf", false}, {u"History.phf", false}, {u"Notes.txt", false},
        {u"zelvane.ico", true}, {u"Zelvane.exe", true},  {u"banner.jpg", true},   {u"Ntru.bkey", false},
    };
    for (const Entry& e : entries)
        EXPECT_EQ(client_installs(TString(e.entry), settings), e.client) << to_utf8(e.entry);

    // Where the copy puts an entry, without and with a data folder.
    for (const char16_t* entry : {u"Notes.txt", u"Profile.phf", u"zelvane"}) {
        // Without a data folder, data files stay beside the program.
        EXPECT_EQ(str(entry_folder(TString(entry), install, none)), str(install)) << to_utf8(entry);
        const bool is_data = std::u16string(entry) != u"zelvane";
        EXPECT_EQ(str(entry_folder(TString(entry), install, data)), str(is_data ? data : install)) << to_utf8(entry);
    }

    // The shortcuts' working folder.
    struct Link {
        // The folders are pointers to the strings above, so a row names its expected folder
        // instead of repeating the path.
        const char16_t* target;
        const TString* server;
        const TString* data;
        const TString* folder;
    } links[] = {
        {u"/home/ann/Zelvane/zelvane", &none, &none, &install},
        {u"/home/ann/Zelvane/zelvane", &none, &data, &data},
        {u"/home/ann/Zelvane/zelvane", &server, &none, &server},
        {u"/home/ann/Zelvane/zelvane", &server, &data, &server},
        {u"/home/ann/Zelvane/uninstall", &server, &data, &install},
        {u"/home/ann/Zelvane/un-install", &server, &none, &install},
        {u"/home/ann/Zelvane/Help.chm", &server, &none, &install},
        {u"/home/ann/Zelvane/uninstall", &none, &data, &data},
    };
    // For the program the server folder comes before the data folder, and the install folder is
    // used when both are empty. The uninstaller and the help file do not follow the server: with
    // both folders set, "uninstall" works in the install folder, but with a data folder alone it
    // works there.
    for (const Link& l : links)
        EXPECT_EQ(str(shortcut_work_folder(TString(l.target), install, *l.server, *l.data)), str(*l.folder))
            << to_utf8(l.target) << " server=" << to_utf8(str(*l.server)) << " data=" << to_utf8(str(*l.data));
}

TEST_F(InstallType, CheckDiskRefusesAFloppyForAPackageOnDisks) {
    // Only A and B are refused, and only when the package has disks: with 0 disks drive A passes,
    // and with 2 disks drive D does. A blank drive letter passes too.
    struct Case {
        int disks;
        char drive;
        bool ok;
    } cases[] = {{0, 'A', true}, {2, 'A', false}, {1, 'B', false}, {2, 'D', true}, {1, ' ', true}};
    for (const Case& c : cases) {
        ui_->boxes.clear();
        EXPECT_EQ(check_disk(c.disks, c.drive), c.ok) << c.disks << c.drive;
        if (c.ok) {
            // An accepted drive has to stay silent; a refused one gives exactly one message, which
            // names its letter.
            EXPECT_TRUE(ui_->boxes.empty());
        } else {
            ASSERT_EQ(ui_->boxes.size(), 1u);
            EXPECT_EQ(ui_->boxes[0].title, u"Bad Install:");
            EXPECT_EQ(ui_->boxes[0].text,
                      u"Installing from drive: " + std::u16string(1, char16_t(c.drive)) + u"\nCD files");
        }
    }
}

} // namespace
