/*
 * Runs the program's start sequence inside a scratch folder and checks what it leaves behind. Most
 * tests call start_checks with a program path and arguments, then compare its result with the
 * message boxes collected in ui_ and with globals such as file_to_opeN, dup_handlE and IDLE_time.
 * The helpers that pick and rewrite names are also tested directly, without a start. A start that
 * goes on moves the current folder to the program's own, and the globals outlive a call, so tests
 * with several starts put such state back in between.
 */
#include "tests/app/main_fixture.h"

#include <fstream>

#include "app/main/main_globals.h"
#include "app/startup/main_hooks.h"
#include "app/startup/startup.h"
#include "crypto/scrambler/settings_scrambler.h"
#include "foundation/dates/date_locale.h"
#include "foundation/files/file_utils.h"
#include "foundation/sort/distribution_sort.h"
#include "platform/os/utf.h"
#include "platform/os/window_registry.h"
#include "records/program/record_templates.h"
#include "records/program/settings_record.h"

namespace {

// Gives each test a program folder with its records, two files that can be opened, and a list of
// pretend windows that is emptied afterwards.
class TStartupTest : public TAppTest {
protected:
    void SetUp() override {
        TAppTest::SetUp();
        program_folder = folder / "Data Zelvane";
        std::filesystem::create_directories(program_folder);
        program = (program_folder / "zelvane").string();
        make_program_records(program_folder);
        // One letter is enough: these tests need the files to exist and never look at their
        // content.
        std::ofstream(folder / "a.zve") << "x";
        std::ofstream(folder / "b.zve") << "y";
    }
    void TearDown() override {
        // Covers windows still listed when a failed assertion leaves a test early, so that a later
        // start does not find them.
        for (std::uint32_t id : registered)
            plat::os::unregister_window(id);
        (void)verify(SCRAMBLER_SELF_KEY, SCRAMBLER_SELF_CHECK);
        TAppTest::TearDown();
    }
    // A window of another copy of ours, as the registry lists it.
    void other_window(const char* class_name, const char* title) {
        // Ids count up from 990001 with the list's size. They stay distinct as long as windows are
        // dropped from the back and unregistered at the same time; a loop that does so gets 990001
        // again in each round.
        const std::uint32_t id = 990001 + static_cast<std::uint32_t>(registered.size());
        // A failed assertion returns from this helper alone, so an id that was not registered
        // never enters the list.
        ASSERT_TRUE(plat::os::register_window(id, class_name, title).ok());
        registered.push_back(id);
    }
    std::string file(const char* name) const { return (folder / name).string(); }

    std::filesystem::path program_folder;
    std::string program;
    std::vector<std::uint32_t> registered;
};

TEST_F(TStartupTest, OnlyOneExistingFileBecomesTheStartFile) {
    struct TCase {
        const char* what;
        std::vector<std::string> args;
        bool taken;
    };
    const TCase cases[] = {
        {"none", {}, false},
        {"one file", {file("a.zve")}, true},
        {"a folder", {folder.string()}, false},
        {"a missing file", {file("missing.zve")}, false},
        {"two files", {file("a.zve"), file("b.zve")}, false},
    };
    // args[0] is read only when a file is expected, which keeps the case without arguments from
    // indexing an empty vector.
    for (const TCase& c : cases)
        EXPECT_EQ(str(start_file_of(c.args)), c.taken ? plat::os::from_utf8(c.args[0]) : u"") << c.what;
}

TEST_F(TStartupTest, ARelativeNameIsMadeWholeAgainstTheStartFolder) {
    struct TCase {
        const char* name;
        const char* folder;
        const char* whole;
    };
    // Leading "./" parts and the extra slashes after them go, so ".//./d/a.zve" in "/" gives
    // "/d/a.zve". A ".." stays at this stage, an absolute name ignores the folder, and an empty
    // folder adds nothing. The dot of ".hidden.zve" belongs to the name, as no slash follows it.
    const TCase cases[] = {
        {"a.zve", "/home/u", "/home/u/a.zve"},   {"./a.zve", "/home/u/", "/home/u/a.zve"},
        {".//./d/a.zve", "/", "/d/a.zve"},       {"../a.zve", "/home/u", "/home/u/../a.zve"},
        {"/abs/a.zve", "/home/u", "/abs/a.zve"}, {"a.zve", "", "a.zve"},
        {".hidden.zve", "/h", "/h/.hidden.zve"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(whole_name_of(c.name, c.folder), c.whole) << c.name << " in " << c.folder;

    // Started in the file's folder: the name stays the file's when the program moves to its own.
    ASSERT_TRUE(start_checks(program, {"a.zve"})) << shown();
    EXPECT_EQ(std::filesystem::current_path(), program_folder);
    EXPECT_EQ(str(file_to_opeN), plat::os::from_utf8(file("a.zve")));
    // The first start moved to the program folder, which has no b.zve, so the second must be put
    // back beside the files.
    std::filesystem::current_path(folder);
    ASSERT_TRUE(start_checks(program, {"./b.zve"})) << shown();
    EXPECT_EQ(str(file_to_opeN), plat::os::from_utf8(file("b.zve")));
}

// A handed name is read tidied, and still leads to the same file: ".." goes with a real folder
// before it, never with a link, whose ".." is the parent of where it leads.
TEST_F(TStartupTest, AHandedNameIsTidiedWhereItLeadsToTheSameFile) {
    std::filesystem::create_directories(folder / "sub");
    std::filesystem::create_directories(folder / "far/away");
    // The link leads to far/away, so link/../moved.zve opens far/moved.zve. Dropping "link/.." as
    // mere text would name a moved.zve directly in the scratch folder, where there is none.
    std::filesystem::create_directory_symlink(folder / "far/away", folder / "link");
    std::ofstream(folder / "far/moved.zve") << "x";
    const std::string f = folder.string();
    const struct {
        std::string name;
        std::string tidy;
    } cases[] = {
        {f + "/sub/../a.zve", f + "/a.zve"},
        {f + "/./sub/./../a.zve", f + "/a.zve"},
        {f + "/link/../moved.zve", f + "/link/../moved.zve"},
        {f + "/missing/../a.zve", f + "/missing/../a.zve"},
        {"relative/../a.zve", "relative/../a.zve"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tidy_name_of(c.name), c.tidy) << c.name;
    std::filesystem::current_path(folder / "sub");
    // Both rules meet here: made whole, the name is sub/../a.zve under the scratch folder, and
    // since sub is a real folder it shortens to a.zve.
    ASSERT_TRUE(start_checks(program, {"../a.zve"})) << shown();
    EXPECT_EQ(str(file_to_opeN), plat::os::from_utf8(file("a.zve")));
}

TEST_F(TStartupTest, TheProgramPathLosesItsFirstDotFolder) {
    // Just the first "/./" is taken out; the second one stays in the result.
    EXPECT_EQ(str(program_name_of("/opt/./zv/./zelvane")), u"/opt/zv/./zelvane");
    EXPECT_EQ(str(program_name_of("/opt/zv/zelvane")), u"/opt/zv/zelvane");
}

TEST_F(TStartupTest, ChecksPrepareTheRunInTheProgramFolder) {
    ASSERT_TRUE(start_checks(program, {file("a.zve")})) << shown();
    EXPECT_EQ(str(exe_namE), plat::os::from_utf8(program));
    // The sum is 750 + 25 = 775.
    EXPECT_EQ(MAX_CLASSES, 37500 / 50 + 25);
    EXPECT_NE(class_counT, nullptr);
    EXPECT_FALSE(std::u16string(month_namE[1]).empty()); // in the locale's words
    EXPECT_EQ(str(file_to_opeN), plat::os::from_utf8(file("a.zve")));
    // No other window is registered in this test, so there is no running copy to hand the file to.
    EXPECT_EQ(dup_handlE, nullptr);
    EXPECT_EQ(std::filesystem::current_path(), program_folder);
    EXPECT_EQ(str(HELP_FILE), plat::os::from_utf8((program_folder / "Help/contents.htm").string()));
    EXPECT_EQ(IDLE_time, DEFAULT_IDLE_TIME); // the settings were read
    EXPECT_TRUE(ui_->boxes.empty()) << shown();
}

TEST_F(TStartupTest, OtherWindowsOfOursEndTheStartOrAreHandedTheFile) {
    struct TCase {
        const char* what;
        const char* window_class;
        std::vector<std::string> args;
        const char16_t* title; // of the box; null: the start goes on
        bool handed_over;
    };
    const TCase cases[] = {
        {"the installer", "TpSetupForm", {}, u"Active Program:", false},
        {"the installer, with a file", "TpSetupForm", {"a.zve"}, u"Active Program:", false},
        {"a running copy", "TZVMainForm", {}, u"Duplicate Program:", false},
        {"its progress window", "TProgressMsgWindow", {}, u"Duplicate Progress Window:", false},
        {"a running copy, with a file", "TZVMainForm", {"a.zve"}, nullptr, true},
        {"a running copy, with a file not there", "TZVMainForm", {"gone.zve"}, u"Duplicate Program:", false},
        {"a running copy, with a folder", "TZVMainForm", {"docs"}, u"Duplicate Program:", false},
    };
    std::filesystem::create_directories(folder / "docs");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The title is the same in every case, so the differing outcomes come from the window
        // class and the arguments.
        other_window(c.window_class, "Installer");
        ui_->boxes.clear();
        // Cleared so that the handle left by the hand-over case cannot be mistaken for a result of
        // the next one.
        dup_handlE = nullptr;
        // The table holds bare names; full ones are built here so that a case does not depend on
        // the current folder, which an earlier start may have changed.
        std::vector<std::string> args;
        for (const std::string& a : c.args)
            args.push_back(file(a.c_str()));
        EXPECT_EQ(start_checks(program, args), c.title == nullptr);
        if (c.title) {
            // Stops the test before boxes[0] is read from an empty list; the window still
            // registered is then left to TearDown.
            ASSERT_EQ(ui_->boxes.size(), 1u) << shown();
            EXPECT_EQ(ui_->boxes[0].title, c.title);
            // Wrapping one side in a u16string compares the characters; two bare pointers would
            // compare addresses.
            std::u16string expected = c.title == std::u16string(u"Active Program:")
                                          ? u"Setup or Uninstall is still active!"
                                          : u"Data Zelvane   is   already   started !";
            // A name that opens nothing is told by name, with the system's reason.
            if (c.title == std::u16string(u"Duplicate Program:") && !c.args.empty())
                expected +=
                    c.args[0] == "docs"
                        ? u"\n\nWhat was given to open is a folder, not a file:\n   " + plat::os::from_utf8(args[0])
                        : u"\n\nThe file given to open is not there:\n   " + plat::os::from_utf8(args[0]) +
                              u"\n(System error: No such file or directory\n   Err# 2)";
            EXPECT_EQ(ui_->boxes[0].text, expected) << shown();
        } else {
            EXPECT_TRUE(ui_->boxes.empty()) << shown();
        }
        // The handle may stay set only when a running copy is to receive a file. A start refused
        // with "Duplicate Program:" must leave it null, although it met the same kind of window.
        EXPECT_EQ(dup_handlE != nullptr, c.handed_over);
        // Each case must see one window: an installer window left over would still be registered
        // when the running copy's case starts.
        plat::os::unregister_window(registered.back());
        registered.pop_back();
    }
}

TEST_F(TStartupTest, ACopyStartedFromATestFolderRunsBesideAnother) {
    const std::filesystem::path test_folder = folder / "Test";
    std::filesystem::create_directories(test_folder);
    // The settings are read from the folder of the program being started, so this copy needs
    // records of its own.
    make_program_records(test_folder);
    // The same class ends a start without a file when the program lies in another folder, so the
    // silence expected below is due to the folder's name.
    other_window("TZVMainForm", "The Data Zelvane");
    EXPECT_TRUE(start_checks((test_folder / "zelvane").string(), {})) << shown();
    EXPECT_TRUE(ui_->boxes.empty()) << shown();
    // The rule is the exact word.
    const std::filesystem::path lower = folder / "test";
    std::filesystem::create_directories(lower);
    EXPECT_FALSE(start_checks((lower / "zelvane").string(), {}));
    EXPECT_EQ(ui_->boxes.size(), 1u) << shown();
}

TEST_F(TStartupTest, SettingsTheStoreRefusesEndTheStartAfterItsReport) {
    std::vector<TFieldSpec> extra(settings_layout().begin(), settings_layout().end());
    // One field beyond the installed layout is the sole difference in its case; the version case
    // keeps the layout and changes only the number.
    extra.push_back({"SPARE", 'A', 0, 4});
    const std::vector<TFieldSpec> installed(settings_layout().begin(), settings_layout().end());
    struct TCase {
        const char* what;
        std::vector<TFieldSpec> layout; // empty: no settings file
        const char* version;
        const char16_t* report;
    };
    const TCase cases[] = {
        {"no settings file", {}, "1.05", u"Cannot open PERM file: "},
        {"an extra field", extra, "1.05", u"Extra fields in PERM file:"},
        {"the previous version", installed, "1.04", u"Update version# in PERM file:"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A start in an earlier round may have left the record open, so it is closed before its
        // file is removed and written anew.
        zelvane_perM.file.Close();
        std::filesystem::remove(program_folder / "Zelvane.phf");
        if (!c.layout.empty()) {
            TString settings((program_folder / "Zelvane.phf").c_str());
            ASSERT_TRUE(write_settings_record(settings, c.layout, c.version));
        }
        ui_->boxes.clear();
        EXPECT_FALSE(start_checks(program, {}));
        ASSERT_FALSE(ui_->boxes.empty());
        // Looks at the last box, the report that ended the start, and for a part of its text, as
        // more may follow the words in the table.
        EXPECT_NE(ui_->boxes.back().text.find(c.report), std::u16string::npos) << shown();
    }
}

TEST_F(TStartupTest, TheProgramsSavePermHookWritesTheSettingsRecord) {
    // Takes the fixture's hooks out and keeps ownership of them here, so they can be put back at
    // the end.
    std::unique_ptr<TProgramHooks> previous = set_program_hooks(nullptr);
    install_main_program_hooks();
    EXPECT_NE(dynamic_cast<TMainProgramHooks*>(&program_hooks()), nullptr);
    ASSERT_TRUE(start_checks(program, {})) << shown();
    IDLE_time = 17;
    save_perm();
    zelvane_perM.file.Close();
    // Without this reset, the 17 still in memory would pass for one read from the file.
    reset_settings_vars();
    ASSERT_TRUE(read_perm()) << shown();
    EXPECT_EQ(IDLE_time, 17);
    set_program_hooks(std::move(previous));
}

TEST_F(TStartupTest, AFailedScramblerSelfCheckEndsTheStartAfterItsReport) {
    // Spoils the text the self-check relies on, so the start must fail at that point.
    self_check_texT = u"WrongChk";
    EXPECT_FALSE(start_checks(program, {}));
    // Exactly one box: the start ends at the first failure and adds no further report.
    ASSERT_EQ(ui_->boxes.size(), 1u) << shown();
    EXPECT_NE(ui_->boxes[0].text.find(u"Invalid encryption key"), std::u16string::npos) << shown();
    // The settings were not read.
    EXPECT_EQ(IDLE_time, 0);
}

} // namespace
