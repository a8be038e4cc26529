// The installer's start: its mode and arguments, the search for the installed program,
// the error texts it gathers, and the uninstaller's move into a private temporary folder.

#include <sys/stat.h>

#include "foundation/files/file_search.h"
#include "foundation/os/os_helpers.h"
#include "foundation/os/program_close.h"
#include "foundation/ui/program_hooks.h"
#include "platform/os/file_faults.h"
#include "platform/os/file_ops.h"
#include "platform/os/user_dirs.h"
#include "platform/os/window_registry.h"
#include "setup/copy/setup_manifest.h"
#include "setup/shortcuts/desktop_shortcut.h"
#include "setup/startup/start_up.h"
#include "tests/setup/desktop_fixture.h"

namespace {

struct TStarted {
    int calls = 0;
    std::string program;
    std::vector<std::string> args;
    std::string folder;
    unsigned folder_mode = 0;
    unsigned copy_mode = 0;
    std::string copy;
};
TStarted started;
bool start_fails = false;
int copy_ends_with = 0; // the exit code of the copy the recorder stands for

plat::os::TOsResult record_start(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& folder, int& exit_code) {
    ++started.calls;
    started.program = program;
    started.args = args;
    started.folder = folder;
    struct stat st {};
    const std::string parent = program.substr(0, program.rfind('/'));
    if (::stat(parent.c_str(), &st) == 0)
        started.folder_mode = st.st_mode & 07777;
    if (::stat(program.c_str(), &st) == 0)
        started.copy_mode = st.st_mode & 07777;
    std::ifstream in(program, std::ios::binary);
    started.copy.assign(std::istreambuf_iterator<char>(in), {});
    if (start_fails)
        return plat::os::TOsResult::failure(2, "no such program");
    exit_code = copy_ends_with;
    return plat::os::TOsResult::success();
}

} // namespace

// A home of its own: the uninstaller reads its installation's entries from it.
class StartUp : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        started = {};
        start_fails = false;
        copy_ends_with = 0;
        start_copyP = record_start;
        saved_cwd_ = std::filesystem::current_path();
    }
    void TearDown() override {
        std::filesystem::current_path(saved_cwd_);
        DesktopTest::TearDown();
    }
    // A program folder "prog" with the main program beside its settings file and the
    // uninstaller; exe_namE is the uninstaller.
    void make_program_folder() {
        std::filesystem::create_directory(dir_ / "prog");
        make_program(path("prog/zelvane"));
        write_bytes(path("prog/Zelvane.phf"), "settings");
        make_program(path("prog/uninstall"), "#!/bin/sh\necho uninstaller\n");
        exe_namE = wpath("prog/uninstall").c_str();
        uninstalL = true;
    }
    // The installation's own uninstall entry in its menu group, working in `folder`.
    void uninstall_entry(const std::string& folder) {
        const std::string group_folder = home(".local/share/applications/prog");
        std::filesystem::create_directories(group_folder);
        write_bytes(group_folder + "/Uninstall-Data-Zelvane.desktop",
                    shortcut_text(wide("Uninstall Data Zelvane"), wide(path("prog/uninstall")), wide(folder),
                                  wide(path("prog"))));
    }
    std::vector<std::string> temp_entries() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(temp_))
            names.push_back(e.path().filename().string());
        return names;
    }
    std::filesystem::path saved_cwd_;
};

TEST_F(StartUp, TheModeComesFromTheFileNameAlone) {
    struct TCase {
        const char16_t* path;
        bool uninstall;
    };
    for (const TCase c :
         {TCase{u"/opt/pkg/setup", false}, TCase{u"/opt/pkg/Setup", false}, TCase{u"/home/u/Zelvane/uninstall", true},
          TCase{u"/home/u/Zelvane/UnInstall", true}, TCase{u"/home/u/Zelvane/un-install", true},
          TCase{u"/home/uninstall/setup", false}, TCase{u"/home/u/uninstall.old", false}})
        EXPECT_EQ(is_uninstaller_name(c.path), c.uninstall) << to_utf8(c.path);
}

TEST_F(StartUp, Arguments) {
    struct TCase {
        bool uninstall;
        std::vector<TString> args;
        bool free;
        const char16_t* data;
    };
    const std::vector<TCase> cases = {
        {false, {}, false, u""},
        {false, {u"F"}, true, u""},
        {false, {u"f"}, false, u""},
        {false, {u"F", u"x"}, false, u""},
        {false, {u"/data"}, false, u""},
        {true, {u"/home/u/data"}, false, u"/home/u/data/"},
        {true, {u"/home/u/data/"}, false, u"/home/u/data/"},
        {true, {u"/home/u/data", u"more"}, false, u""},
        {true, {}, false, u""},
    };
    for (const TCase& c : cases) {
        uninstalL = c.uninstall;
        take_arguments(c.args);
        EXPECT_EQ(free_sfX, c.free) << c.args.size();
        EXPECT_EQ(str(arg_data_foldeR), std::u16string(c.data)) << c.args.size();
    }
}

TEST_F(StartUp, FindExeTakesTheRunnableProgramWithItsSettings) {
    std::filesystem::create_directory(dir_ / "prog");
    make_program(path("prog/uninstall"));
    write_bytes(path("prog/Uninstall.phf"), "an uninstaller's settings do not count");
    make_program(path("prog/helper")); // no settings file
    write_bytes(path("prog/notes"), "not runnable");
    write_bytes(path("prog/Notes.phf"), "settings of a file that cannot run");
    exe_namE = wpath("prog/uninstall").c_str();
    TString name;
    EXPECT_FALSE(find_exe(name));
    EXPECT_TRUE(name.IsEmpty());

    make_program(path("prog/zelvane"));
    // The settings in the folder the uninstaller was started in do not count: that folder
    // is the user's, not the installation's.
    write_bytes(path("Zelvane.phf"), "settings");
    std::filesystem::current_path(dir_);
    EXPECT_FALSE(find_exe(name));
    write_bytes(path("prog/Zelvane.phf"), "settings");
    std::filesystem::current_path(dir_);
    ASSERT_TRUE(find_exe(name));
    EXPECT_EQ(str(name), u"zelvane");
    EXPECT_EQ(str(arg_data_foldeR), widen(path("prog") + "/"));
    EXPECT_EQ(std::filesystem::current_path(), dir_ / "prog");
}

TEST_F(StartUp, ShowErrorKeepsThreeTexts) {
    EXPECT_FALSE(show_error(u"Cannot create: a", 2));
    EXPECT_FALSE(show_error(u"Cannot create: b", 13));
    EXPECT_FALSE(show_error(u"Cannot create: c", 5));
    const std::u16string three = str(werroR);
    EXPECT_FALSE(show_error(u"Cannot create: d", 2));
    EXPECT_EQ(str(werroR), three);
    EXPECT_EQ(num_werroR, 3);
    EXPECT_EQ(three.rfind(u"\nCannot create: a", 0), 0u);
    EXPECT_NE(three.find(u" (#13)\nCannot create: c"), std::u16string::npos);
    EXPECT_EQ(three.substr(three.size() - 5), u" (#5)");
}

TEST_F(StartUp, TdelayLetsTenSlicesRunPerUnit) {
    for (const auto& [n, slices] : {std::pair{0, 0}, std::pair{3, 30}, std::pair{-2, 0}}) {
        ui_->slices = 0;
        tdelay(n);
        EXPECT_EQ(ui_->slices, slices) << n;
    }
}

TEST_F(StartUp, ThePackageNamesCountAsPackages) {
    for (const char16_t* name : {u"ZV-Full.run", u"ZV-UPDATE.run", u"ZV-UPGRADE.run", u"SETUP.EXE"}) {
        TString n(name);
        EXPECT_TRUE(is_setup(n)) << to_utf8(name);
    }
    TString other(u"zelvane.run");
    EXPECT_FALSE(is_setup(other));
}

TEST_F(StartUp, TheUninstallerStartsItsCopyInAPrivateTemporaryFolder) {
    make_program_folder();
    struct TCase {
        const char* started_in;
        const char* entry_works_in; // the uninstall entry's folder; null: no entry
        std::vector<std::string> args;
    };
    // The data folder is the one the installation's entry names, wherever the uninstaller
    // was started (a terminal open in a folder of the user's); without an entry, or with an
    // entry of the program folder, the data lie with the program.
    const std::vector<TCase> cases = {
        {"prog", nullptr, {}},
        {"data", nullptr, {}},
        {"data", "prog", {}},
        {"prog", "data", {path("data") + "/"}},
        {"KeyBackup", "data", {path("data") + "/"}},
    };
    std::filesystem::create_directory(dir_ / "data");
    std::filesystem::create_directory(dir_ / "KeyBackup");
    write_bytes(path("data/Zelvane.phf"), "settings");
    write_bytes(path("KeyBackup/Zelvane.phf"), "a copy the user keeps");
    for (const TCase& c : cases) {
        std::filesystem::remove_all(home(".local/share/applications"));
        if (c.entry_works_in)
            uninstall_entry(path(c.entry_works_in));
        std::filesystem::current_path(dir_ / c.started_in);
        started = {};
        TString name;
        ASSERT_TRUE(find_exe(name)) << c.started_in;
        run_in_temp('U');
        ASSERT_EQ(started.calls, 1) << c.started_in;
        EXPECT_EQ(started.args, c.args) << c.started_in << " " << (c.entry_works_in ? c.entry_works_in : "-");
        EXPECT_EQ(started.folder, path("prog") + "/");
        EXPECT_EQ(started.folder_mode, 0700u);
        EXPECT_EQ(started.program.rfind(temp_.string() + "/" + UNINSTALL_FOLDER_PREFIX, 0), 0u) << started.program;
        EXPECT_EQ(started.program.substr(started.program.rfind('/')), "/uninstall");
        EXPECT_EQ(started.copy, read_all(path("prog/uninstall")));
        EXPECT_EQ(started.copy_mode, 0700u);
        // Once the copy has ended, nothing of it is left in the temporary folder.
        EXPECT_TRUE(temp_entries().empty());
        std::filesystem::current_path(dir_);
    }
    EXPECT_TRUE(quiet());
}

TEST_F(StartUp, EachFailureOfTheMoveIsReported) {
    make_program_folder();
    struct TCase {
        const char* what;
        std::u16string report;
    };
    for (const TCase& c :
         std::vector<TCase>{{"not in its folder", u"Uninstaller is not in its original folder"},
                            {"copy fails", u"The uninstaller could not copy itself into a private folder of the "
                                           u"temporary folder\n   "},
                            {"start fails", u"The uninstaller could not start its copy in the private folder\n   "}}) {
        std::filesystem::current_path(dir_ / "prog");
        arg_data_foldeR = widen(path("prog") + "/").c_str();
        std::string what = c.what;
        if (what == "not in its folder")
            std::filesystem::current_path(dir_);
        start_fails = what == "start fails";
        {
            plat::os::TFailingFiles faults;
            if (what == "copy fails")
                faults.disk_full_after(3);
            run_in_temp('U');
        }
        const auto shown = texts();
        bool found = false;
        for (const auto& t : shown)
            found = found || t.find(c.report) != std::u16string::npos;
        EXPECT_TRUE(found) << c.what;
        for (const auto& t : shown)
            EXPECT_EQ(t.find(u"TEMP"), std::u16string::npos) << to_utf8(t);
        EXPECT_TRUE(temp_entries().empty()) << c.what;
    }
}

// What a run tells its caller: an uninstaller without an installation says so in a box and
// fails, so does an install that finds no manifest or is cancelled while the main program
// runs; an uninstaller ends with the code of the copy it ran. Nothing is changed on a failure.
TEST_F(StartUp, TheExitCodeSaysWhetherTheRunDidItsJob) {
    // Windows of other tests' programs must not count: a window registry of its own, in the
    // machine's temporary folder, where its socket's name is short enough.
    TSavedEnv runtime_env(std::vector<const char*>{"XDG_RUNTIME_DIR"});
    std::string runtime;
    ASSERT_TRUE(plat::os::make_private_folder(saved_tmpdir_.value_or("/tmp"), "setup-runtime-", runtime).ok());
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    prog_running_wait_mS = 1;
    constexpr std::uint32_t WINDOW_ID = 990202;
    struct TCase {
        const char* name;
        const char* program; // below the test's folder
        bool installation;
        bool main_program_open;
        int code;
        const char16_t* title; // of the first box; null: none
        int copy_code = 0;     // the temporary copy's own exit code
        int copies = 0;        // the copies started
    };
    const TCase cases[] = {
        {"an install without its manifest", "pkg/setup", false, false, SETUP_NOT_DONE, nullptr},
        {"an uninstaller without an installation", "prog/uninstall", false, false, SETUP_NOT_DONE,
         u"Nothing to Uninstall:"},
        {"the main program open, Cancel", "prog/uninstall", true, true, SETUP_NOT_DONE, u"Duplicate Program:"},
        // The uninstaller the user started ends as its copy ended: declined or failed, or done.
        {"an uninstaller whose copy did not remove it", "prog/uninstall", true, false, SETUP_NOT_DONE, nullptr, 1, 1},
        {"an uninstaller whose copy removed it", "prog/uninstall", true, false, 0, nullptr, 0, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir_ / "prog");
        std::filesystem::create_directories(dir_ / "pkg");
        std::filesystem::create_directories(dir_ / "prog");
        make_program(path("pkg/setup"));
        make_program(path("prog/uninstall"));
        if (c.installation) {
            make_program(path("prog/zelvane"));
            write_bytes(path("prog/Zelvane.phf"), "settings");
        }
        if (c.main_program_open) {
            ASSERT_TRUE(plat::os::register_window(WINDOW_ID, "TZVMainForm", "The Data Zelvane").ok());
        }
        ui_->answers.assign({mb::IDCANCEL});
        started = {};
        copy_ends_with = c.copy_code;
        // Started from a terminal open elsewhere.
        std::filesystem::current_path(dir_);
        const std::string before = listing(path("prog"));
        EXPECT_EQ(setup_main(path(c.program), {}), c.code);
        setup_perM.file.Close();
        plat::os::unregister_window(WINDOW_ID);
        if (started.calls == 1)
            std::filesystem::remove_all(std::filesystem::path(started.program).parent_path());
        std::filesystem::current_path(dir_);
        EXPECT_EQ(started.calls, c.copies);
        if (c.code != 0) {
            EXPECT_EQ(listing(path("prog")), before);
        }
        const std::vector<TShownBox> boxes = ui_->boxes;
        ui_->boxes.clear();
        if (!c.title)
            continue;
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0].title, c.title);
        if (c.main_program_open) {
            EXPECT_EQ(boxes[0].text, RUNNING_MSG);
            EXPECT_EQ(boxes[0].type & 0x0F, mb::RETRYCANCEL);
        } else {
            EXPECT_EQ(boxes[0].text, u"No installation of Data Zelvane was found in:\n   " +
                                         std::u16string(wpath("prog/")) +
                                         u"\n\nIt looks there for the program zelvane and its settings.\n"
                                         u"Nothing has been removed.");
        }
    }
    started = {};
    (void)plat::os::remove_tree(runtime);
}
