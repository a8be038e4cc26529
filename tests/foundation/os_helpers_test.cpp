/*
 * Checks the helpers that deal with the system: its name, file names, error texts, stored
 * settings, started programs, access rights, other running copies and file types. The tests use
 * real files, child processes and environment variables, while message boxes are recorded in ui
 * and answered from a queue filled beforehand. Tests that depend on XDG folders point the
 * variables into temporary folders first and unset them at the end. Another running copy is played
 * by a forked child, which registers a window and reports over a pipe which message reached it.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/diag/reseller.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/os/os_helpers.h"
#include "foundation/os/program_close.h"
#include "foundation/os/run_program.h"
#include "platform/os/file_faults.h"
#include "platform/os/last_error.h"
#include "platform/os/utf.h"
#include "platform/os/window_registry.h"
#include "tests/foundation/file_test_support.h"

namespace {

// Takes the place of the keyboard check behind shift_key_downP, so that win_version finds Shift
// held and asks the user.
bool shift_held() { return true; }

TEST_F(FileTest, SystemNameIsLinuxUnlessTheUserSaysOtherwise) {
    TString name, details;
    win_version(name, &details);
    EXPECT_EQ(str(name), u"LX");
    EXPECT_EQ(str(details), u"Linux");
    EXPECT_TRUE(ui->boxes.empty());

    shift_key_downP = shift_held;
    ui->answers = {mb::IDYES};
    TString asked, asked_details;
    win_version(asked, &asked_details);
    // The hook is put back before the ASSERT below, which may leave the test early and would
    // otherwise let later tests run with Shift held.
    shift_key_downP = [] { return false; };
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].title, u"Confirm:");
    EXPECT_EQ(ui->boxes[0].text.find(u"The operating system seems to be Linux    (Volumes: /"), 0u);
    EXPECT_NE(ui->boxes[0].text.find(u")\n\nShould the program work as on another operating system instead?\n\nYes: "),
              std::u16string::npos);
    EXPECT_NE(ui->boxes[0].text.find(u"\nNo: it works as made for Linux."), std::u16string::npos);
    // Enter on the box answers No: only a deliberate Yes leaves the Linux ways.
    EXPECT_EQ(ui->boxes[0].type & mb::DEFBUTTON2, mb::DEFBUTTON2);
    EXPECT_EQ(str(asked), u"XP");
    EXPECT_EQ(str(asked_details), u"");
    // The answer is remembered: Shift is up in this call, yet it still gives XP, and now in the
    // details as well.
    TString later, later_details;
    win_version(later, &later_details);
    EXPECT_EQ(str(later), u"XP");
    EXPECT_EQ(str(later_details), u"XP");
    // The remembered answer outlives this test, so it is cleared here; later calls to win_version
    // would otherwise go on answering XP.
    overide_OS = u"";
    overide_detailS = u"";
}

TEST(OsTexts, FileNamesAndLastErrors) {
    TString name(u"a:b?c");
    fix_file_name(name);
    EXPECT_EQ(str(name), u"a-b#c");
    EXPECT_TRUE(is_valid_name(name.Str_ptr()));
    EXPECT_FALSE(is_valid_name(u"a/b"));
    // An empty name passes, so a caller that needs a name must check for emptiness itself.
    EXPECT_TRUE(is_valid_name(u""));
    // Nine characters go in and nine come out: each has a replacement of its own, such as '/' to
    // '%' and '*' to '@', so the length of a name does not change.
    TString all(u"\\/:*?<>|\"");
    fix_file_name(all);
    EXPECT_EQ(str(all), u"_%-@#[]!'");

    plat::os::set_last_error(0);
    TString text;
    append_last_err(text);
    EXPECT_EQ(str(text), u"No System error");
    plat::os::set_last_error(plat::os::ERROR_FILE_NOT_FOUND);
    // append_last_err adds to what the text already holds, so the text is emptied between the two
    // checks.
    text = u"";
    append_last_err(text);
    EXPECT_EQ(str(text), u"System error: No such file or directory\n   Err# 2");
}

TEST_F(FileTest, RegistryStringsLiveInTheSettingsStore) {
    ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    // The old text shows that a failed read leaves the caller's value as it was.
    TString value(u"old");
    EXPECT_FALSE(read_registry(value, u"Software\\Quenor\\Zelvane", u"Folder"));
    EXPECT_EQ(str(value), u"old");
    EXPECT_TRUE(save_registry(u"Software\\Quenor\\Zelvane", u"Folder", u"/home/\u00E9"));
    EXPECT_TRUE(read_registry(value, u"Software\\Quenor\\Zelvane", u"Folder"));
    EXPECT_EQ(str(value), u"/home/\u00E9");
    // Once the key exists, a name missing from it reads as true with an empty value. The result
    // alone therefore does not tell whether the name was ever stored.
    EXPECT_TRUE(read_registry(value, u"Software\\Quenor\\Zelvane", u"Missing"));
    EXPECT_EQ(str(value), u"");
    // A save without a key is refused, and the user is told so in a box.
    EXPECT_FALSE(save_registry(u"", u"x", u"y"));
    EXPECT_EQ(boxes_titled(u"Info:").back(), u"Cannot save the settings: ");
    ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(FileTest, RunProgramStartsWithoutAShellAndReadsTheExitCode) {
    int code = -1;
    // The quoted parts must reach sh as single arguments: the first is its script, and "x y"
    // becomes $0, which the started sh expands itself. The exit code 3 can be read only once the
    // program has ended, so the call waits for it.
    EXPECT_TRUE(run_program(nullptr, u"sh -c \"echo $0 > out.txt; exit 3\" \"x y\"", nullptr, &code, 1));
    EXPECT_EQ(code, 3);
    EXPECT_EQ(read("out.txt"), "x y\n");
    ASSERT_TRUE(plat::os::make_one_folder(path("work")));
    // With the program given apart, the command line still begins with the program's own name, so
    // "sh" here is not an argument. The third parameter sets the folder in which the program
    // starts, as the output of pwd shows.
    EXPECT_TRUE(run_program(u"/bin/sh", u"sh -c \"pwd > where.txt\"", wpath("work").Str_ptr(), &code, 1));
    EXPECT_EQ(read("work/where.txt"), path("work") + "\n");
    EXPECT_TRUE(run_program(nullptr, u"true", nullptr, nullptr, 1));
    EXPECT_FALSE(run_program(nullptr, u"/no/such/program arg", nullptr, &code, 1));
    // Just the program that could not be started gives a box. The exit code 3 above is a result of
    // the program and no failure of the call.
    auto info = boxes_titled(u"Info:");
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0], u"Program call failed:\nSystem error: No such file or directory\n   Err# 2");
}

TEST_F(FileTest, OwnerRightsAreRepairedOnAFolderAndItsOwnEntries) {
    ASSERT_TRUE(plat::os::make_one_folder(path("install")));
    write("install/zelvane.phf", "record");
    write("outside.txt", "not in the folder");
    ASSERT_EQ(::symlink(path("outside.txt").c_str(), path("install/link.txt").c_str()), 0);
    ASSERT_EQ(::chmod(path("install/zelvane.phf").c_str(), 0400), 0);
    ASSERT_EQ(::chmod(path("outside.txt").c_str(), 0400), 0);
    // The folder is closed last, because with 0500 an ordinary user could no longer create the
    // file and the link in it.
    ASSERT_EQ(::chmod(path("install").c_str(), 0500), 0);
    // Reads the permission bits alone; the mask drops the file type. stat follows links, but the
    // paths asked for here are the real ones.
    auto mode = [this](const char* p) {
        struct stat st {};
        EXPECT_EQ(::stat(path(p).c_str(), &st), 0) << p;
        return st.st_mode & 0777;
    };
    // The link is no file of the folder's own: it is left, and says so.
    EXPECT_FALSE(fix_owner_permission(wpath("install").Str_ptr()));
    // The owner's missing rights are added: 0500 becomes 0700 on the folder and 0400 becomes 0600
    // on the file. The file outside keeps 0400, which proves that the repair did not go through
    // the link.
    EXPECT_EQ(mode("install"), 0700u);
    EXPECT_EQ(mode("install/zelvane.phf"), 0600u);
    EXPECT_EQ(mode("outside.txt"), 0400u);
    // Deleting the link needs the write right on the folder that the repair has just given back.
    // With the link gone, the same call succeeds.
    ASSERT_EQ(::unlink(path("install/link.txt").c_str()), 0);
    EXPECT_TRUE(fix_owner_permission(wpath("install").Str_ptr()));
    // Relative to the current folder; a missing one is nothing to repair.
    EXPECT_FALSE(fix_owner_permission(u"no-such-file.phf"));
}

// Another process of ours with a window of the given class and title, which answers one
// message and reports it on a pipe.
class TPeer {
public:
    // Returns only after the child has tried to register its window, because the parent blocks on
    // the ready pipe until one byte arrives. Without that wait a test could search before the
    // window exists. The child then waits up to 3000 ms for a message and leaves through _exit, so
    // that it does not run the exit handlers and test code of the parent.
    TPeer(const char* window_class, const char* title, int64_t answer = 1) {
        (void)!::pipe(ready_);
        (void)!::pipe(report_);
        pid_ = ::fork();
        if (pid_ == 0) {
            // fork copies the parent's memory, so registry state taken over from the parent is
            // dropped before the child registers a window under its own process.
            plat::os::reset_window_registry();
            bool ok = plat::os::register_window(9, window_class, title).ok();
            (void)!::write(ready_[1], ok ? "R" : "F", 1);
            // This word is reported when no message comes in time, so a test sees a clear mismatch
            // instead of an empty text.
            std::string seen = "none";
            plat::os::receive_window_messages(
                [&](const plat::os::TWindowMessage& m) -> std::optional<int64_t> {
                    // The name is kept for the report, while the chosen answer is what the sender
                    // gets back.
                    seen = m.name;
                    return answer;
                },
                3000);
            (void)!::write(report_[1], seen.data(), seen.size());
            ::_exit(0);
        }
        char c = 0;
        (void)!::read(ready_[0], &c, 1);
    }
    // Ends and reaps a child whose report was not fetched, so that its window does not stay for
    // the next test. After report() pid_ is -1 and nothing is killed, since the number may by then
    // belong to another process.
    ~TPeer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // Closes the parent's write end first, because read signals the end only when no writer is
    // left; otherwise the loop would hang. It then collects text until the child exits, and reaps
    // it. Call it at most once for a peer.
    std::string report() {
        ::close(report_[1]);
        std::string text;
        char buf[64];
        ssize_t n;
        while ((n = ::read(report_[0], buf, sizeof buf)) > 0)
            text.append(buf, static_cast<size_t>(n));
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return text;
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int ready_[2] = {-1, -1};
    int report_[2] = {-1, -1};
};

class ProgRunning : public FileTest {
protected:
    // Gives the test a runtime folder of its own, so that windows of programs really running on
    // the machine do not count.
    void SetUp() override {
        FileTest::SetUp();
        // A short folder: socket paths have little room.
        ASSERT_TRUE(plat::os::make_private_folder(plat::os::temp_folder(), "zr-", runtime_));
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        // The reset follows the change of the variable, so nothing kept from an earlier folder is
        // used in the new one.
        plat::os::reset_window_registry();
        prog_running_wait_mS = 1;
    }
    // Undoes the setup in reverse: the registry lets go before its folder is removed, and the base
    // class comes last.
    void TearDown() override {
        plat::os::reset_window_registry();
        ::unsetenv("XDG_RUNTIME_DIR");
        (void)plat::os::remove_tree(runtime_);
        FileTest::TearDown();
    }
    std::string runtime_;
};

TEST_F(ProgRunning, AnotherInstanceIsNamedAndBroughtToTheFront) {
    EXPECT_FALSE(is_prog_running(u"TZVMainForm", u"Already running", u"Note:"));
    TPeer peer("TZVMainForm", "Data Zelvane");
    EXPECT_TRUE(is_prog_running(u"TZVMainForm", u"Already running", u"Note:"));
    // Two calls were made but one box is expected, as the first call found no window and must stay
    // silent.
    auto shown = boxes_titled(u"Note:");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], u"Already running");
    EXPECT_EQ(peer.report(), plat::os::ACTIVATE_WINDOW_MESSAGE);
}

// The other copy answers whether its window system brought its window forward: when it says
// it did not, the user, who looks for it, is told so in one box, unless the other copy says
// it told the user itself.
TEST_F(ProgRunning, AWindowThatDidNotComeForwardIsSaidSo) {
    struct TCase {
        int64_t answer;
        size_t told;
    };
    // Answer 1 means that the window came forward, 0 that it did not, and 2 that the other copy
    // told the user itself. Just the 0 leads to a box here.
    for (const TCase c : {TCase{1, 0}, TCase{0, 1}, TCase{2, 0}}) {
        SCOPED_TRACE(c.answer);
        // Boxes of earlier rounds stay recorded, so the round is judged by how many were added.
        const size_t before = boxes_titled(u"Info:").size();
        TPeer peer("TZVMainForm", "Data Zelvane", c.answer);
        EXPECT_TRUE(is_prog_running(u"TZVMainForm", u"Already running", u"Note:"));
        EXPECT_EQ(peer.report(), plat::os::ACTIVATE_WINDOW_MESSAGE);
        const auto info = boxes_titled(u"Info:");
        ASSERT_EQ(info.size() - before, c.told);
        if (c.told) {
            EXPECT_EQ(info.back(), u"Cannot make this window active");
        }
    }
}

TEST_F(ProgRunning, SecondFormHandsTheWindowBack) {
    TPeer peer("TZVMainForm", "Data Zelvane");
    HWND found = nullptr;
    // An empty class leaves the title alone to decide. This form hands back the window found
    // instead of showing a message.
    EXPECT_TRUE(is_prog_running(u"", u"Data Zelvane", found));
    pid_t pid = 0;
    uint32_t id = 0;
    // The handle is looked up in the registry to get the owner's process and the window id, 9,
    // which the peer registered.
    ASSERT_TRUE(plat::os::window_entry_of(found, pid, id));
    EXPECT_EQ(pid, peer.pid());
    EXPECT_EQ(id, 9u);
    HWND none = nullptr;
    // With neither class nor title nothing is found, although the peer still exists: empty search
    // terms do not match every window.
    EXPECT_FALSE(is_prog_running(u"", u"", none));
}

// The maker's name in a title hides a window from every search, but the installer's main
// window, whose caption carries it, is found by class or by title.
TEST_F(ProgRunning, AQuenorTitleHidesEveryWindowButTheInstallers) {
    struct {
        const char16_t* window_class;
        const char16_t* title;
        bool counts;
    } cases[] = {
        {u"TpSetupForm", u"Quenor Installer", true},
        {u"TpSetupForm", u"Setup", true},
        {u"TZVMainForm", u"Quenor Data Zelvane", false},
        {u"TProgressMsgWindow", u"Quenor", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(plat::os::to_utf8(c.window_class) + " " + plat::os::to_utf8(c.title));
        // The peer lives for one round. Its destructor ends it, so the window of one case cannot
        // answer the search of the next.
        TPeer peer(plat::os::to_utf8(c.window_class).c_str(), plat::os::to_utf8(c.title).c_str());
        HWND found = nullptr;
        EXPECT_EQ(is_prog_running(c.window_class, u"", found), c.counts);
        EXPECT_EQ(is_prog_running(u"", c.title, found), c.counts);
    }
    TPeer setup("TpSetupForm", "Quenor Installer");
    EXPECT_TRUE(is_prog_running(u"TpSetupForm", u"Setup or Uninstall is still active!", u"Active Program:"));
    EXPECT_EQ(boxes_titled(u"Active Program:").size(), 1u);
}

// A runtime folder that cannot be listed tells nothing of the windows in it: every form counts
// the program as running (or asks again) with the system's reason in its box, never as not
// running, which would let a second copy work beside the first.
TEST_F(ProgRunning, AFolderThatCannotBeListedCountsAsRunningAndSaysWhy) {
    const std::string folder = runtime_ + "/zelvane";
    const std::u16string told = u"Cannot tell whether another copy of the program, or its installer, is running:\n"
                                u"   cannot list " +
                                plat::os::from_utf8(folder) + u": " + plat::os::from_utf8(std::strerror(EIO)) +
                                u"\n\nIt does not go on while it cannot tell.";
    struct TCase {
        const char* what;
        std::function<bool()> running;
        const char16_t* title;
    };
    const TCase cases[] = {
        {"with a message", [] { return is_prog_running(u"TZVMainForm", u"Already running", u"Note:"); }, u"Note:"},
        {"handing the window back",
         [] {
             // The handle starts out non-null to prove that the call clears it. A caller can thus
             // get true together with a null handle, and must check it before use.
             HWND found = reinterpret_cast<HWND>(uintptr_t{1});
             return is_prog_running(u"TZVMainForm", u"", found) && found == nullptr;
         },
         u"Problem:"},
        {"asking to close it, retried",
         [this] {
             // The answer is queued before the call that shows the box. It must come back
             // unchanged, so that the caller can try again on Retry or give up on Cancel.
             ui->answers.push_back(mb::IDRETRY);
             return ask_to_close_program(u"TZVMainForm", u"Close it", u"Duplicate Program:") == mb::IDRETRY;
         },
         u"Duplicate Program:"},
        {"asking to close it, cancelled",
         [this] {
             ui->answers.push_back(mb::IDCANCEL);
             return ask_to_close_program(u"TZVMainForm", u"Close it", u"Duplicate Program:") == mb::IDCANCEL;
         },
         u"Duplicate Program:"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that the count of one box below belongs to this case alone.
        ui->boxes.clear();
        plat::os::TFailingFiles faults;
        // Just the next listing of this folder fails, so each case needs its own fault, set before
        // its call.
        faults.fail_next_listing(EIO, folder);
        EXPECT_TRUE(c.running());
        ASSERT_EQ(ui->boxes.size(), 1u);
        EXPECT_EQ(ui->boxes[0].title, c.title);
        EXPECT_EQ(ui->boxes[0].text, told);
    }
    // Listed again, the folder has no window.
    EXPECT_FALSE(is_prog_running(u"TZVMainForm", u"Already running", u"Note:"));
}

class FileAssoc : public FileTest {
protected:
    // Builds user and system folders side by side under the test folder, so the real desktop
    // settings are neither read nor changed. The viewer is described in the system part alone, so
    // its readable name has to be found through XDG_DATA_DIRS.
    void SetUp() override {
        FileTest::SetUp();
        for (const char* f : {"config", "data/applications", "sysconfig", "sysdata/applications"})
            ASSERT_TRUE(plat::os::make_folders(path(f)));
        ::setenv("XDG_CONFIG_HOME", path("config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", path("data").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", path("sysconfig").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", path("sysdata").c_str(), 1);
        write("sysdata/applications/viewer.desktop", "[Desktop Entry]\nName=Hex Viewer\nExec=/usr/bin/hexview %f\n");
        exe_namE = u"/opt/zelvane/zelvane";
    }
    void TearDown() override {
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS"})
            ::unsetenv(v);
        FileTest::TearDown();
    }
};

TEST_F(FileAssoc, AsksOnlyWhenTheListNamesOnlyOtherPrograms) {
    file_assoc(u"zve", u"Quenor.DataZelvane.v1");
    EXPECT_TRUE(ui->boxes.empty()); // no list at all

    // The list holds the id viewer.desktop, but the question must show the Name from that file,
    // "Hex Viewer".
    write("config/mimeapps.list", "[Added Associations]\napplication/x-zve=viewer.desktop;\n");
    ui->answers = {mb::IDNO};
    file_assoc(u"zve", u"Quenor.DataZelvane.v1");
    auto asked = boxes_titled(u"Register File Type:");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0],
              u"The desktop is currently set to open ZVE files using:\n  Hex Viewer\n\nIs it OK to fix this setting?");
    // After No nothing is written, so the next call finds the same list and asks again.
    EXPECT_FALSE(exists("data/applications/Quenor.DataZelvane.v1.desktop"));

    file_assoc(u"zve", u"Quenor.DataZelvane.v1"); // yes
    EXPECT_TRUE(exists("data/applications/Quenor.DataZelvane.v1.desktop"));
    // The program's own entry goes in front, and the viewer stays behind it, so the user's earlier
    // choice is not lost.
    EXPECT_NE(read("config/mimeapps.list").find("application/x-zve=Quenor.DataZelvane.v1.desktop;viewer.desktop;"),
              std::string::npos);
    size_t shown = ui->boxes.size();
    file_assoc(u"zve", u"Quenor.DataZelvane.v1");
    EXPECT_EQ(ui->boxes.size(), shown); // now in the list: nothing to ask
}

TEST_F(FileAssoc, NamesSeveralProgramsAndOnlyInformsWhenTheListIsFull) {
    std::string ids;
    // Twenty-six entries are more than the box will name, so its text ends the list with "(too
    // many)".
    for (int i = 0; i < 26; ++i)
        ids += "p" + std::to_string(i) + ".desktop;";
    write("config/mimeapps.list", "[Added Associations]\napplication/x-zve=" + ids + "\n");
    reseller_NAME = u"Quenor Support";
    file_assoc(u"zve", u"Quenor.DataZelvane.v1");
    // In this case the user is informed and pointed to the name in reseller_NAME, but no question
    // is put.
    auto info = boxes_titled(u"Info:");
    ASSERT_EQ(info.size(), 1u);
    EXPECT_NE(info[0].find(u" files using one of these:\n  p0.desktop\n  p1.desktop"), std::u16string::npos);
    EXPECT_NE(
        info[0].find(u"   (too many)\nThis should be changed to avoid any problems.\nContact Quenor Support if you "
                     u"need help to do this."),
        std::u16string::npos);
    EXPECT_TRUE(boxes_titled(u"Register File Type:").empty());
}

} // namespace
