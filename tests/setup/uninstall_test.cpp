// The uninstall: which files go, the visit of a folder, the folders it refuses, the two
// confirmations, the questionnaire's start, the data folder, and a whole run with its report.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "crypto/workfile/merge_rollback.h"
#include "foundation/files/native_path.h"
#include "foundation/ui/ui_service.h"
#include "platform/os/file_ops.h"
#include "platform/os/settings_store.h"
#include "platform/os/utf.h"
#include "platform/os/xdg_assoc.h"
#include "setup/questionnaire/questionnaire_seam.h"
#include "setup/shortcuts/shortcuts.h"
#include "setup/shortcuts/zve_icon.h"
#include "setup/startup/start_up.h"
#include "setup/uninstall/made_folders.h"
#include "setup/uninstall/name_lists.h"
#include "setup/uninstall/program_files.h"
#include "setup/uninstall/remove_files.h"
#include "setup/uninstall/uninstall.h"
#include "tests/setup/desktop_fixture.h"

namespace {

struct TQuestionnaireSeen {
    int calls = 0;
    float version = 0;
    std::u16string name, text1, text2;
};
TQuestionnaireSeen seen_questionnaire;

void record_questionnaire(const TQuestionnaireStart& start) {
    ++seen_questionnaire.calls;
    seen_questionnaire.version = start.version;
    seen_questionnaire.name = start.user_name.Str_ptr() ? start.user_name.Str_ptr() : u"";
    seen_questionnaire.text1 = start.text1.Str_ptr() ? start.text1.Str_ptr() : u"";
    seen_questionnaire.text2 = start.text2.Str_ptr() ? start.text2.Str_ptr() : u"";
}

const char16_t* const ALL_DELETED = u"All program components have been deleted.";
const char16_t* const NOT_ALL_DELETED =
    u"Some files or folders were not deleted from your computer\n\nDelete them with your file manager";

class UninstallRun : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        seen_questionnaire = {};
        questionnaire_runneR = record_questionnaire;
        uninstalL = true;
    }
    // An installed product in ~/Apps/Zelvane with its shortcuts and association, as the
    // install leaves it, the folders it made above noted; the working folder is the program
    // folder, as the temporary uninstaller finds it.
    std::string install(const std::string& below = "Apps/Zelvane") {
        const std::string folder = home(below);
        const std::vector<std::string> made = missing_folders_above(folder);
        std::filesystem::create_directories(folder + "/Help");
        EXPECT_TRUE(note_made_folders(folder, made));
        std::filesystem::create_directories(folder + "/OldVersion");
        make_program(folder + "/zelvane");
        make_program(folder + "/uninstall");
        make_settings(folder + "/Zelvane.phf", {});
        make_settings(folder + "/Profile.phf", {});
        write_bytes(folder + "/Ntru.bkey", "public");
        write_bytes(folder + "/Ntru_vkey.zve", "private");
        write_bytes(folder + "/Help/contents.htm", "<html>");
        write_bytes(folder + "/OldVersion/Profile.phf", "old");
        write_bytes(folder + "/ZV-Full.run", "package");
        write_bytes(folder + "/zelvane.png", "icon");
        TShortcutFields f;
        f.install_folder = wide(folder);
        f.uninstaller_path = wide(folder + "/uninstall");
        EXPECT_TRUE(CreateItems(f, {}));
        std::filesystem::current_path(folder);
        return folder;
    }
    // The user's own files around the product, which no uninstall may touch.
    void canaries() {
        std::filesystem::create_directories(home("Apps/Sibling"));
        for (const char* f : {"notes.txt", "photo.jpg", "Desktop/plan.txt", "Apps/Sibling/data.zve"})
            write_bytes(home(f), f);
    }
    void expect_canaries() {
        for (const char* f : {"notes.txt", "photo.jpg", "Desktop/plan.txt", "Apps/Sibling/data.zve"})
            EXPECT_EQ(read_all(home(f)), f) << f;
    }
    void run() {
        TUninstallFields f;
        f.host_name = u"LX";
        Uninstall(f);
        fields_ = f;
    }
    // The closing box when ~/Apps stays, for the reason given.
    std::u16string all_deleted_but_apps(const char16_t* why) const {
        return std::u16string(ALL_DELETED) + u"\n\nThe folder the program was installed in stays:\n   " +
               widen(home("Apps")) + u"\n      " + why;
    }
    TUninstallFields fields_;
};

TEST_F(UninstallRun, OnlyWhatTheInstallOrTheProgramMadeGoes) {
    std::filesystem::create_directories(dir_ / "visit/my.photos");
    std::filesystem::create_directories(dir_ / "visit/Help");
    std::filesystem::create_directories(dir_ / "visit/OldVersion");
    std::filesystem::create_directories(dir_ / "visit/help");
    std::filesystem::current_path(dir_ / "visit");
    write_bytes(path("elsewhere.txt"), "x");
    ASSERT_EQ(::symlink(path("elsewhere.txt").c_str(), path("visit/Profile.phf").c_str()), 0);
    ASSERT_EQ(::symlink(path("elsewhere.txt").c_str(), path("visit/linked.txt").c_str()), 0);
    ASSERT_EQ(::mkfifo(path("visit/pipe.dat").c_str(), 0600), 0);
    struct TCase {
        const char16_t* name;
        char expected;
    };
    const TCase cases[] = {// the package's files, the program's records, keys, reports, logo, icons and packages
                           {u"zelvane", 'Y'},
                           {u"uninstall", 'Y'},
                           {u"un-install", 'Y'},
                           {u"Zelvane.phf", 'Y'},
                           {u"History.phf", 'Y'},
                           {u"Profile.phf", 'Y'}, // a link: only the link goes
                           {u"Ntru.bkey", 'Y'},
                           {u"Ntru.vkey", 'Y'},
                           {u"x_vkey.zve", 'Y'},
                           {u"Debug.txt", 'Y'},
                           {u"quenor.jpg", 'Y'},
                           {u"zelvane.png", 'Y'},
                           {u"zelvane-48.png", 'Y'},
                           {u"ZV-Full.run", 'Y'},
                           {u"ZV-UPGRADE.run", 'Y'},
                           {u"NEWFILE.PHF", 'Y'},
                           // whole folders of their own step
                           {u"Help", 'F'},
                           {u"OldVersion", 'F'},
                           {u"help", 'N'}, // not the install's folder
                           {u".", 'F'},
                           // the user's: kept and named
                           {u"notes.txt", 'N'},
                           {u"report.odt", 'N'},
                           {u"photo.jpg", 'N'},
                           {u"copy.zve", 'N'},
                           {u"letter.docx", 'N'},
                           {u"README", 'N'},
                           {u"archive.tar.gz", 'N'},
                           {u"other.phf", 'N'},
                           {u".bkey", 'N'},
                           {u"my.photos", 'N'},
                           {u"linked.txt", 'N'},
                           {u"pipe.dat", 'N'},
                           {u"Thumbs.db", 'N'},
                           {u"FIXSECURITY.BAT", 'N'},
                           {u"zelvane-47.png", 'N'}};
    for (const TCase& c : cases)
        EXPECT_EQ(CanDelete(TString(c.name)), c.expected) << native_path(TString(c.name));
}

// In OldVersion the backup's copies and the program's key files of every kind go by their
// exact endings; a name that merely holds one of them is the user's file, kept and named.
TEST_F(UninstallRun, OldVersionLosesOnlyNamesWithTheBackupsEndings) {
    struct TCase {
        const char* name;
        bool ours;
        bool backup_copy = ours; // a private key in the clear is no backup's copy, but a key
    };
    const TCase cases[] = {{"Profile.phf", true},        {"ZELVANE.PHF", true},
                           {"Ntru.bkey", true},          {"Ada-Tester-1_vkey.zve", true},
                           {"Ntru.vkey", true, false},   {"Alice.vkey.txt", false},
                           {"Alice.bkey.pdf", false},    {"notes.phf.txt", false},
                           {"team_vkey.zve.csv", false}, {"plan.phfx", false},
                           {"x.bkey~", false},           {"photo.jpg", false}};
    std::filesystem::create_directories(dir_ / "visit/OldVersion");
    std::filesystem::current_path(dir_ / "visit");
    for (const TCase& c : cases) {
        write_bytes(path("visit/OldVersion/") + c.name, c.name);
        EXPECT_EQ(is_backup_copy_name(wide(c.name)), c.backup_copy) << c.name;
        EXPECT_EQ(made_in_inner_folder(TString(u"OldVersion"), wide(c.name)), c.ours) << c.name;
    }
    std::vector<TString> kept;
    TString failure;
    ASSERT_TRUE(kept_entries(wide(path("visit")), kept, failure)) << to_utf8(str(failure));
    bool ok = true;
    RemoveInnerFolders(ok);
    for (const TCase& c : cases) {
        EXPECT_EQ(std::filesystem::exists(path("visit/OldVersion/") + c.name), !c.ours) << c.name;
        const TString named(wide(std::string("OldVersion/") + c.name));
        EXPECT_EQ(std::find(kept.begin(), kept.end(), named) != kept.end(), !c.ours) << c.name;
    }
}

TEST_F(UninstallRun, KeptEntriesAreNamedInOneQuestionAndTheRestGoes) {
    std::filesystem::create_directories(dir_ / "visit/my.photos");
    write_bytes(path("outside.jpg"), "keep me");
    for (const char* f : {"a.phf", "Zelvane.phf", "notes.txt", "Ntru.bkey", "my.photos/inner.phf"})
        write_bytes(path(std::string("visit/") + f), f);
    ASSERT_EQ(::symlink(path("outside.jpg").c_str(), path("visit/quenor.jpg").c_str()), 0);
    std::vector<TString> kept;
    TString failure;
    ASSERT_TRUE(kept_entries(wide(path("visit")), kept, failure)) << to_utf8(str(failure));
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(native_path(kept[0]), "a.phf");
    EXPECT_EQ(native_path(kept[1]), "my.photos/");
    EXPECT_EQ(native_path(kept[2]), "notes.txt");

    // The question names each file under the folder it lies in.
    const std::u16string visit = widen(path("visit/"));
    std::vector<TString> whole;
    for (const TString& k : kept)
        whole.push_back(TString((visit + str(k)).c_str()));
    whole.push_back(TString((visit + u"Help/mine.txt").c_str()));
    struct TCase {
        size_t names;
        std::u16string question;
    };
    const TCase questions[] = {
        {1, u"File: " + visit + u"a.phf\nmay contain data so it will not be deleted\n\n      Continue uninstalling?"},
        {4, u"Files:\n   " + visit + u"\n      a.phf\n      my.photos/\n      notes.txt\n   " + visit +
                u"Help/\n      mine.txt\nmay contain data so they will not be deleted\n\n      Continue uninstalling?"},
    };
    for (const TCase& q : questions) {
        ui_->answers = {mb::IDNO};
        EXPECT_FALSE(keep_and_continue(std::vector<TString>(whole.begin(), whole.begin() + q.names)));
        const auto t = texts();
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0], q.question);
    }
    // A list longer than the screen holds is cut with a count, the folder's line and the
    // count's among the lines the screen holds, and the whole count is said; an empty one
    // asks nothing.
    ui_->answers = {mb::IDYES};
    const size_t many = names_on_screen() + 40;
    EXPECT_TRUE(keep_and_continue(std::vector<TString>(many, TString(u"/docs/x.odt"))));
    const std::u16string cut = texts().at(0);
    const size_t named =
        static_cast<size_t>(std::count(cut.begin(), cut.end(), u'\n')) - 5; // the box's own lines aside
    EXPECT_LE(named + 2, std::max(names_on_screen(), MAX_NAMED + 2)) << to_utf8(cut);
    EXPECT_NE(cut.find(u"\n      x.odt\n      ... and " + widen(std::to_string(many - named)) +
                       u" more\nmay contain data so they will not be deleted (" + widen(std::to_string(many)) +
                       u" in all)"),
              std::u16string::npos)
        << to_utf8(cut);
    EXPECT_TRUE(keep_and_continue({}));
    EXPECT_TRUE(texts().empty());

    std::filesystem::current_path(dir_ / "visit");
    bool ok = true;
    RemoveFiles(ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(listing(path("visit")), "a.phf my.photos notes.txt");
    EXPECT_EQ(read_all(path("outside.jpg")), "keep me"); // the link went, not its target
    EXPECT_EQ(read_all(path("visit/my.photos/inner.phf")), "my.photos/inner.phf");
    EXPECT_TRUE(texts().empty());
}

TEST_F(UninstallRun, UnfitFoldersAreRefusedWithNothingRemoved) {
    const std::string folder = install();
    struct TCase {
        std::string cwd;
        const char16_t* text;
    };
    std::filesystem::create_directories(temp_ / "zelvane-uninstall-x");
    const TCase cases[] = {
        {"/", u"\nwhich is your home folder"},
        {home(""), u"\nwhich is your home folder, a folder above\nit or the top folder of a disk."},
        {dir_.string(), u"\ntell them apart: nothing has been removed."}, // above the home folder
        {(temp_ / "zelvane-uninstall-x").string(), u"This uninstaller was started in a temporary folder:\n   "},
    };
    const std::string before = listing(folder);
    for (const TCase& c : cases) {
        uninstalL = true;
        std::filesystem::current_path(c.cwd);
        run();
        EXPECT_FALSE(uninstalL) << c.cwd;
        EXPECT_TRUE(ui_->any_text_contains(c.text)) << c.cwd;
        EXPECT_FALSE(ui_->any_text_contains(u"Confirm")) << c.cwd;
        EXPECT_FALSE(ui_->any_text_contains(u"P L E A S E")) << c.cwd;
        (void)texts();
        EXPECT_EQ(listing(folder), before) << c.cwd;
        EXPECT_TRUE(std::filesystem::exists(desktop("Data-Zelvane.desktop"))) << c.cwd;
    }
}

// After another installation took over the desktop's entries and the opening of encrypted
// files, the first question of this one's uninstall names only what still starts it: its own
// menu entries, wherever the menu keeps them.
TEST_F(UninstallRun, TheFirstQuestionNamesOnlyTheEntriesThatStartThisInstallation) {
    const std::string other = install("New/Zelvane");
    const std::string folder = install();
    TShortcutFields f;
    f.install_folder = wide(other);
    f.uninstaller_path = wide(other + "/uninstall");
    ASSERT_TRUE(CreateItems(f, {}));
    const std::string own_group = group("Zelvane-2", "");
    ASSERT_TRUE(std::filesystem::exists(own_group + "Data-Zelvane.desktop"));
    ui_->answers = {mb::IDNO};
    run();
    const auto t = texts();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0], u"Are you sure you want to completely remove\n     Data Zelvane and all its components?\n\n"
                    u"Files will be deleted in:\n   " +
                        widen(folder) + u"/\n      Help/\n      OldVersion/\n\nThese entries will be removed too:" +
                        u"\n   the menu entries and their folder:\n      " + widen(own_group));
    // Yes: its own entries go, the other installation's stay.
    uninstalL = true;
    std::filesystem::current_path(folder);
    ui_->answers = {mb::IDYES, mb::IDYES};
    run();
    (void)texts();
    EXPECT_FALSE(std::filesystem::exists(own_group));
    EXPECT_TRUE(std::filesystem::exists(group("Zelvane", "Data-Zelvane.desktop")));
    EXPECT_TRUE(std::filesystem::exists(desktop("Data-Zelvane.desktop")));
    EXPECT_TRUE(std::filesystem::exists(home(".local/share/applications/") + ZVE_HANDLER_ID));
}

TEST_F(UninstallRun, DecliningEitherQuestionLeavesEverythingInPlace) {
    const std::string folder = install();
    const std::string before = listing(folder);
    for (int declined = 1; declined <= 2; ++declined) {
        uninstalL = true;
        std::filesystem::current_path(folder);
        ui_->answers.clear();
        if (declined == 2)
            ui_->answers.push_back(mb::IDYES);
        ui_->answers.push_back(mb::IDNO);
        run();
        EXPECT_FALSE(uninstalL);
        // Return on any of them keeps everything.
        for (const TShownBox& box : ui_->boxes)
            EXPECT_EQ(box.type & mb::DEFBUTTON2, mb::DEFBUTTON2) << to_utf8(box.title);
        const auto t = texts();
        ASSERT_EQ(t.size(), static_cast<size_t>(declined));
        const std::u16string in = wide(folder).Str_ptr();
        const std::u16string data = wide(home(".local/share")).Str_ptr();
        // Every folder it deletes in, and every kind of entry it removes with where it lies.
        EXPECT_EQ(t[0], u"Are you sure you want to completely remove\n     Data Zelvane and all its components?\n\n"
                        u"Files will be deleted in:\n   " +
                            in + u"/\n      Help/\n      OldVersion/\n\nThese entries will be removed too:" +
                            u"\n   the menu entries and their folder:\n      " + data + u"/applications/Zelvane/" +
                            u"\n   the desktop entries:\n      " + wide(home("Desktop")).Str_ptr() + u"/" +
                            u"\n   the icon of encrypted files (.zve):\n      " + data + u"/icons/hicolor/" +
                            u"\n   the opening of encrypted files with Data Zelvane:\n      " + data +
                            u"/applications/\n      " + data + u"/mime/packages/\n      " +
                            wide(home(".config")).Str_ptr() + u"/mimeapps.list");
        if (declined == 2) {
            // The key pair goes with the data, and what that means is said.
            EXPECT_EQ(t[1], u"Are you sure you want to delete all your Data Zelvane data?\n\nYour key files will be "
                            u"deleted with it:\n   " +
                                in +
                                u"/\n      Ntru.bkey\n      Ntru_vkey.zve\n\nFiles encrypted for these keys "
                                u"can then no\nlonger be decrypted, unless you have a backup\nof the key files.");
        }
        EXPECT_EQ(listing(folder), before);
        EXPECT_TRUE(std::filesystem::exists(group("Zelvane", "Data-Zelvane.desktop")));
        EXPECT_TRUE(std::filesystem::exists(desktop("Uninstall-Data-Zelvane.desktop")));
        EXPECT_EQ(seen_questionnaire.calls, 0); // no host set
    }
}

TEST_F(UninstallRun, TheQuestionnaireStartsWithTheProfilesNameWhenAHostIsSet) {
    const std::string folder = install();
    ASSERT_TRUE(plat::os::write_setting(QUESTIONNAIRE_KEY, QUESTIONNAIRE_HOST_NAME, "answers.example.org"));
    std::filesystem::remove(folder + "/Profile.phf");
    make_settings(folder + "/Profile.phf", {.name = "Ann Smith"});
    ui_->answers = {mb::IDNO};
    run();
    EXPECT_EQ(seen_questionnaire.calls, 1);
    EXPECT_EQ(seen_questionnaire.name, u"Ann Smith");
    EXPECT_FLOAT_EQ(seen_questionnaire.version, 1.05f);
    EXPECT_EQ(seen_questionnaire.text1, u"");
    EXPECT_EQ(seen_questionnaire.text2, u"");
    // Without a profile the name is empty and nothing is reported.
    std::filesystem::remove(folder + "/Profile.phf");
    (void)texts();
    ui_->answers = {mb::IDNO};
    run();
    EXPECT_EQ(seen_questionnaire.calls, 2);
    EXPECT_EQ(seen_questionnaire.name, u"");
    EXPECT_EQ(texts().size(), 1u); // the first confirmation only
}

TEST_F(UninstallRun, AWholeRunRemovesTheProductAndNothingElse) {
    canaries();
    const std::string folder = install();
    // The icon of encrypted files, as an install with its sized pictures leaves it.
    write_bytes(folder + "/zelvane-48.png", "icon");
    ASSERT_TRUE(install_zve_icon(wide(folder)));
    const std::string theme = home(".local/share/icons/hicolor/48x48/mimetypes");
    ASSERT_EQ(listing(theme), "application-x-zve.png");
    ui_->answers = {mb::IDYES, mb::IDYES};
    run();
    const auto t = texts();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t.back(), all_deleted_but_apps(u"it was there before the install")); // it holds Sibling
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_FALSE(std::filesystem::exists(group("Zelvane", "")));
    EXPECT_FALSE(std::filesystem::exists(desktop("Data-Zelvane.desktop")));
    EXPECT_FALSE(std::filesystem::exists(desktop("Uninstall-Data-Zelvane.desktop")));
    expect_canaries();
    // The association goes, and so does the type the install registered.
    std::vector<std::string> argv;
    EXPECT_FALSE(plat::os::default_application_command(home("a.zve"), argv));
    EXPECT_FALSE(std::filesystem::exists(home(".local/share/applications/Quenor.DataZelvane.v1.desktop")));
    EXPECT_FALSE(std::filesystem::exists(home(".local/share/mime/packages/zelvane-zve.xml")));
    EXPECT_FALSE(std::filesystem::exists(home(".local/share/mime/application/x-zve.xml")));
    EXPECT_EQ(read_all(home(".config/mimeapps.list")).find("Quenor"), std::string::npos);
    // The theme's folders the install made went with the icon.
    EXPECT_FALSE(std::filesystem::exists(theme));
}

// The folders the install made for the icon, and the program's folder for its work journal,
// go once they are empty; folders that were there before the install stay, and so does one
// that still holds something. The user's data and state folders themselves always stay.
TEST_F(UninstallRun, NoEmptyFolderTheInstallOrTheProgramMadeStays) {
    struct TCase {
        const char* name;
        bool theme_before;     // the user had an icon theme of their own
        const char* work_file; // left in the work folder; null: none
        bool work_stays;       // the work folder keeps it
    };
    const TCase cases[] = {{"a theme the install made", false, nullptr, false},
                           {"the user's own theme", true, nullptr, false},
                           {"an ended run's empty journal", false, "4242-Ab12Cd.list", false},
                           {"a file that is no journal", false, "notes", true}};
    const std::string icons = home(".local/share/icons");
    const std::string state = home(".local/state");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(icons);
        std::filesystem::remove_all(state);
        if (c.theme_before) {
            std::filesystem::create_directories(icons + "/hicolor/48x48/apps");
            write_bytes(icons + "/hicolor/48x48/apps/mine.png", "mine");
        }
        const std::string folder = install();
        write_bytes(folder + "/zelvane-48.png", "icon");
        ASSERT_TRUE(install_zve_icon(wide(folder)));
        std::filesystem::create_directories(state + "/zelvane/work");
        ASSERT_EQ(::chmod((state + "/zelvane/work").c_str(), 0700), 0);
        if (c.work_file)
            write_bytes(state + "/zelvane/work/" + c.work_file, "");
        uninstalL = true;
        ui_->answers = {mb::IDYES, mb::IDYES};
        run();
        EXPECT_EQ(texts().back(), ALL_DELETED);
        EXPECT_FALSE(std::filesystem::exists(icons + "/hicolor/48x48/mimetypes"));
        if (c.theme_before) {
            EXPECT_EQ(read_all(icons + "/hicolor/48x48/apps/mine.png"), "mine");
        } else {
            EXPECT_FALSE(std::filesystem::exists(icons));
        }
        if (c.work_stays) {
            EXPECT_TRUE(std::filesystem::exists(state + "/zelvane/work/" + c.work_file));
        } else {
            EXPECT_FALSE(std::filesystem::exists(state + "/zelvane"));
        }
        EXPECT_TRUE(std::filesystem::is_directory(state));
        EXPECT_TRUE(std::filesystem::is_directory(home(".local/share")));
    }
}

// The folders the installation lay in: those the install made go once they are empty; the
// closing box names each that stays and why, from the installation up to the home folder or
// the desktop's own folder in it, which are never named; outside the home folder only those
// the install made are.
TEST_F(UninstallRun, TheFoldersAboveThatStayAreNamed) {
    const std::string disk = path("disk");
    struct TCase {
        const char* name;
        std::string folder;        // the installation
        std::string before;        // a folder there before the install; empty: none
        std::string user_file;     // written before the uninstall; empty: none
        std::u16string stays_told; // the closing box's lines after its first
        std::vector<std::string> gone, kept;
    };
    const std::string apps = home("Apps"), tools = home("Apps/Tools");
    const std::u16string made = u"\n      it holds files that are not the program's";
    const std::u16string before = u"\n      it was there before the install";
    const std::u16string one = u"\n\nThe folder the program was installed in stays:\n   ";
    const TCase cases[] = {
        {"made and empty", tools + "/Zel", "", "", u"", {apps}, {}},
        {"made, holding a file of the user's",
         tools + "/Zel",
         "",
         apps + "/list.txt",
         one + widen(apps) + made,
         {tools},
         {apps + "/list.txt"}},
        {"there before", tools + "/Zel", apps, "", one + widen(apps) + before, {tools}, {apps}},
        {"both, the lower made and kept",
         tools + "/Zel",
         apps,
         tools + "/plan.odt",
         u"\n\nThe folders the program was installed in stay:\n   " + widen(tools) + made + u"\n   " + widen(apps) +
             before,
         {},
         {tools + "/plan.odt"}},
        {"nothing above", home("Zel"), "", "", u"", {}, {}},
        {"the default place", home(".local/share/Zelvane"), "", "", u"", {}, {home(".local/share")}},
        {"outside the home folder",
         disk + "/Apps/Zel",
         disk,
         disk + "/Apps/list.txt",
         one + widen(disk + "/Apps") + made,
         {},
         {disk + "/Apps/list.txt"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(apps);
        std::filesystem::remove_all(disk);
        if (!c.before.empty())
            std::filesystem::create_directories(c.before);
        const std::string folder = install(c.folder); // an absolute path stays itself below home()
        if (!c.user_file.empty())
            write_bytes(c.user_file, "mine");
        uninstalL = true;
        ui_->answers = {mb::IDYES, mb::IDYES};
        run();
        EXPECT_EQ(texts().back(), ALL_DELETED + c.stays_told);
        EXPECT_FALSE(std::filesystem::exists(folder));
        for (const std::string& f : c.gone)
            EXPECT_FALSE(std::filesystem::exists(f)) << f;
        for (const std::string& f : c.kept)
            EXPECT_TRUE(std::filesystem::exists(f)) << f;
    }
}

// A decrypt into a folder of the user's that a kill cut off: the uninstall puts it back as the
// program's next start would, names the folder in a box of its own, and leaves no journal of
// its own behind (the work files it erased were noted in one).
TEST_F(UninstallRun, ACutOffMergeIsPutBackAndNamedAndNoJournalStays) {
    const std::string album = home("Album"), work = album + "/.zelvane-unzip-KILLED";
    const std::string state = home(".local/state");
    std::filesystem::create_directories(work);
    write_bytes(album + "/notes.txt", "old");
    write_bytes(work + "/notes.txt", "new");
    struct stat fresh {
    }, old{};
    ASSERT_EQ(::lstat((work + "/notes.txt").c_str(), &fresh), 0);
    ASSERT_EQ(::lstat((album + "/notes.txt").c_str(), &old), 0);
    const plat::os::TMergeStepNote step{
        album + "/notes.txt", work + "/notes.txt", album, work, fresh.st_dev, fresh.st_ino, true,
        old.st_dev,           old.st_ino};
    std::filesystem::create_directories(state + "/zelvane/work");
    ASSERT_EQ(::chmod((state + "/zelvane/work").c_str(), 0700), 0);
    write_bytes(state + "/zelvane/work/4242-Ab12Cd.list", merge_step_line(stamped_step(step)) + "\n");
    std::filesystem::rename(album + "/notes.txt", work + "/swap");
    std::filesystem::rename(work + "/notes.txt", album + "/notes.txt");
    std::filesystem::rename(work + "/swap", work + "/notes.txt");
    install();
    ui_->answers = {mb::IDYES, mb::IDYES};
    run();
    EXPECT_EQ(read_all(album + "/notes.txt"), "old");
    EXPECT_FALSE(std::filesystem::exists(work));
    const std::vector<std::u16string> told = texts();
    ASSERT_GE(told.size(), 2u);
    EXPECT_EQ(told[told.size() - 2],
              u"Decrypts into these folders had been cut off before\nthey were complete:\n\n   " +
                  plat::os::from_utf8(album) +
                  u"\n      put back as it was before the decrypt\n\nThe encrypted files were "
                  u"kept: you can decrypt them again.");
    EXPECT_EQ(told.back(), ALL_DELETED);
    EXPECT_FALSE(std::filesystem::exists(state + "/zelvane"));
}

TEST_F(UninstallRun, TheUsersFilesAreNamedFirstAndKeptWithTheirFolder) {
    const std::string folder = install();
    const char* const mine[] = {"copy.zve", "notes.txt", "photo.jpg", "report.odt"};
    for (const char* f : mine)
        write_bytes(folder + "/" + f, std::string("mine: ") + f);
    const std::u16string question = u"Files:\n   " + widen(folder) +
                                    u"/\n      copy.zve\n      notes.txt\n      photo.jpg\n      report.odt\nmay "
                                    u"contain data so they will not be deleted\n\n      Continue uninstalling?";
    {
        // No: nothing at all is removed, not even the shortcuts.
        const std::string before = listing(folder);
        ui_->answers = {mb::IDYES, mb::IDYES, mb::IDNO};
        run();
        const auto t = texts();
        ASSERT_EQ(t.size(), 3u);
        EXPECT_EQ(t[2], question);
        EXPECT_FALSE(uninstalL);
        EXPECT_EQ(listing(folder), before);
        EXPECT_EQ(read_all(folder + "/Ntru.bkey"), "public");
        EXPECT_TRUE(std::filesystem::exists(group("Zelvane", "Data-Zelvane.desktop")));
        EXPECT_TRUE(std::filesystem::exists(desktop("Uninstall-Data-Zelvane.desktop")));
    }
    uninstalL = true;
    std::filesystem::current_path(folder);
    ui_->answers = {mb::IDYES, mb::IDYES, mb::IDYES};
    run();
    const auto t = texts();
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[2], question);
    EXPECT_EQ(t[3], u"The folder\n   " + std::u16string(wide(folder).Str_ptr()) +
                        u"\nhas been kept: it holds files that may contain data.");
    // ~/Apps, which the install made, holds the kept folder.
    EXPECT_EQ(t[4], all_deleted_but_apps(u"it holds files that are not the program's"));
    EXPECT_EQ(listing(folder), "copy.zve notes.txt photo.jpg report.odt");
    for (const char* f : mine)
        EXPECT_EQ(read_all(folder + "/" + f), std::string("mine: ") + f);
    EXPECT_FALSE(std::filesystem::exists(desktop("Data-Zelvane.desktop")));
    // Nothing was written where the uninstaller went meanwhile.
    EXPECT_FALSE(std::filesystem::exists(temp_ / "Debug.txt"));
}

TEST_F(UninstallRun, ShortcutsAlreadyGoneAreReportedWithTheirSteps) {
    const std::string folder = install();
    (void)plat::os::remove_tree(home(".local/share/applications/Zelvane"));
    ui_->answers = {mb::IDYES, mb::IDYES};
    run();
    const auto t = texts();
    ASSERT_EQ(t.size(), 3u);
    // Its group is gone with them: the steps name the menu's folder, which stays.
    EXPECT_EQ(t.back(), u"Data Zelvane could not be removed from\nyour menu of applications\n\nRemove it as "
                        u"follows:\n1. Open the folder\n   " +
                            std::u16string(wide(home(".local/share/applications")).Str_ptr()) +
                            u"\n   in your file manager\n2. Delete the entries whose names start with "
                            u"'Data-Zelvane' and 'Uninstall-Data-Zelvane',\n   in it or in a folder below it.");
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(UninstallRun, TheDataFolderRule) {
    canaries();
    write_bytes(home("Zelvane.phf"), "a copy the user keeps");
    struct TCase {
        const char* name;
        std::string data;     // the data folder the uninstaller was given
        const char* own_file; // a file of the user's in it
        bool data_removed;
    };
    const TCase cases[] = {
        {"home", home(""), nullptr, false},
        {"separate", home("Data") + "/", nullptr, true},
        {"separate with a file of the user's", home("Data") + "/", "plan.odt", false},
    };
    for (const TCase& c : cases) {
        const std::string folder = install();
        std::filesystem::current_path(folder);
        if (c.data != home("")) {
            std::filesystem::create_directories(home("Data/OldVersion"));
            make_settings(home("Data/Zelvane.phf"), {});
            write_bytes(home("Data/Ntru_vkey.zve"), "key");
        }
        if (c.own_file)
            write_bytes(home("Data/") + c.own_file, "mine");
        arg_data_foldeR = wide(c.data);
        uninstalL = true;
        ui_->answers = {mb::IDYES, mb::IDYES, mb::IDYES};
        run();
        const auto t = texts();
        EXPECT_EQ(t.back(), all_deleted_but_apps(u"it was there before the install")) << c.name;
        EXPECT_FALSE(std::filesystem::exists(folder)) << c.name;
        if (c.data != home("")) {
            EXPECT_EQ(std::filesystem::exists(home("Data")), !c.data_removed) << c.name;
        }
        if (c.own_file) {
            ASSERT_EQ(t.size(), 5u) << c.name;
            EXPECT_EQ(t[2], u"File: " + std::u16string(wide(home("Data/plan.odt")).Str_ptr()) +
                                u"\nmay contain data so it will not be deleted\n\n      Continue uninstalling?");
            EXPECT_EQ(listing(home("Data")), "plan.odt");
            EXPECT_EQ(read_all(home("Data/plan.odt")), "mine");
        }
        expect_canaries();
        EXPECT_EQ(read_all(home("Zelvane.phf")), "a copy the user keeps") << c.name;
        arg_data_foldeR = u"";
    }
}

TEST_F(UninstallRun, TheFolderItIsStartedFromIsNeverTheDataFolder) {
    const std::string folder = install();
    write_bytes(home("Zelvane.phf"), "a copy the user keeps");
    exe_namE = wide(folder + "/uninstall");
    uninstalL = true;
    // Given as the argument, or found as the folder the uninstaller was started in.
    take_arguments({wide(home(""))});
    EXPECT_TRUE(arg_data_foldeR.IsEmpty());
    TString found;
    // Started from a terminal open in the home folder or in a folder of the user's that
    // holds copies of the keys and the settings: the data lie with the program.
    std::filesystem::create_directories(home("KeyBackup/Help"));
    for (const char* f : {"KeyBackup/Ada-Tester-1.bkey", "KeyBackup/Ada-Tester-1_vkey.zve", "KeyBackup/Zelvane.phf",
                          "KeyBackup/notes.txt", "KeyBackup/Help/howto.txt"})
        write_bytes(home(f), f);
    for (const char* started_in : {"", "KeyBackup"}) {
        std::filesystem::current_path(home(started_in));
        ASSERT_TRUE(find_exe(found)) << started_in;
        EXPECT_EQ(native_path(arg_data_foldeR), folder + "/") << started_in;
    }
    // The whole uninstall then leaves that folder alone.
    std::filesystem::current_path(folder);
    ui_->answers = {mb::IDYES, mb::IDYES};
    run();
    EXPECT_EQ(texts().back(), ALL_DELETED);
    EXPECT_FALSE(std::filesystem::exists(folder));
    for (const char* f : {"KeyBackup/Ada-Tester-1.bkey", "KeyBackup/Ada-Tester-1_vkey.zve", "KeyBackup/Zelvane.phf",
                          "KeyBackup/notes.txt", "KeyBackup/Help/howto.txt"})
        EXPECT_EQ(read_all(home(f)), f);
    const std::string reinstalled = install();
    ASSERT_EQ(reinstalled, folder);
    // A separate folder without the settings file: nothing is found, so nothing runs.
    std::filesystem::create_directories(temp_ / "zelvane-uninstall-y");
    exe_namE = wide((temp_ / "zelvane-uninstall-y/uninstall").string());
    std::filesystem::create_directories(home("Other"));
    arg_data_foldeR = wide(home("Other") + "/");
    std::filesystem::current_path(folder);
    EXPECT_FALSE(find_exe(found));
}

// The data question names every key file that goes, in the program folder, its OldVersion
// and the data folder, a private key left in the clear in OldVersion too; a link that merely
// has a key's name stays unnamed.
TEST_F(UninstallRun, TheDataQuestionNamesTheKeyFilesThatGo) {
    const std::string folder = install();
    write_bytes(folder + "/OldVersion/Ntru.bkey", "old public");
    write_bytes(folder + "/OldVersion/Ada_vkey.zve", "old private");
    write_bytes(folder + "/OldVersion/Ada.vkey", "an earlier version's private key");
    write_bytes(home("elsewhere.bkey"), "not a key of the installation");
    ASSERT_EQ(::symlink(home("elsewhere.bkey").c_str(), (folder + "/Linked.bkey").c_str()), 0);
    std::filesystem::create_directories(home("Data/OldVersion"));
    make_settings(home("Data/Zelvane.phf"), {});
    write_bytes(home("Data/Ada-1_vkey.zve"), "key");
    arg_data_foldeR = wide(home("Data") + "/");
    const std::string before = listing(folder);
    ui_->answers = {mb::IDYES, mb::IDNO};
    run();
    const auto t = texts();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1], u"Are you sure you want to delete all your Data Zelvane data?\n\nYour key files will be deleted "
                    u"with it:\n   " +
                        std::u16string(wide(folder).Str_ptr()) +
                        u"/\n      Ntru.bkey\n      Ntru_vkey.zve\n      OldVersion/Ada.vkey\n      "
                        u"OldVersion/Ada_vkey.zve\n      OldVersion/Ntru.bkey\n   " +
                        wide(home("Data")).Str_ptr() +
                        u"/\n      Ada-1_vkey.zve\n\nFiles encrypted for these keys can then no\nlonger be "
                        u"decrypted, unless you have a backup\nof the key files.");
    EXPECT_EQ(listing(folder), before);
    EXPECT_EQ(read_all(home("Data/Ada-1_vkey.zve")), "key");
    arg_data_foldeR = u"";
}

// A long list of kept files is cut with a count for each folder, so that the files of no
// folder go unmentioned however many another folder holds.
TEST_F(UninstallRun, ALongListOfKeptFilesNamesSomeOfEachFolder) {
    struct TCase {
        const char* name;
        std::vector<size_t> sizes;
        std::vector<size_t> shown;
    };
    const TCase cases[] = {
        {"all fit", {10, 3, 2}, {10, 3, 2}},
        {"one folder", {20}, {15}},
        {"one more than fits is named too", {16}, {16}},
        {"a full folder leaves room for the others", {20, 5, 1}, {9, 5, 1}},
        {"every folder shares", {20, 20, 20}, {5, 5, 5}},
        {"a cut is never of one name", {7, 9}, {7, 9}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(named_shares(c.sizes), c.shown) << c.name;
    // More names than the screen holds: each folder under its whole path, cut with a count;
    // each folder's name and count take a line of the screen's.
    const size_t photos = names_on_screen() + 10;
    const std::vector<size_t> shares = named_shares({photos, 12, 1}, std::max(MAX_NAMED, names_on_screen() - 6));
    std::vector<TString> kept;
    for (size_t i = 0; i < photos; ++i)
        kept.push_back(wide("/f/photo" + std::to_string(100 + i) + ".jpg"));
    for (int i = 10; i < 22; ++i)
        kept.push_back(wide("/f/OldVersion/old" + std::to_string(i) + ".jpg"));
    kept.push_back(wide("/f/Help/mine.txt"));
    ui_->answers = {mb::IDNO};
    EXPECT_FALSE(keep_and_continue(kept));
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].type & mb::DEFBUTTON2, mb::DEFBUTTON2);
    std::u16string expected = u"Files:\n   /f/";
    for (size_t i = 0; i < shares[0]; ++i)
        expected += u"\n      photo" + utf16_of(std::to_string(100 + i)) + u".jpg";
    expected += u"\n      ... and " + utf16_of(std::to_string(photos - shares[0])) + u" more\n   /f/OldVersion/";
    for (size_t i = 0; i < shares[1]; ++i)
        expected += u"\n      old" + utf16_of(std::to_string(10 + i)) + u".jpg";
    if (shares[1] < 12)
        expected += u"\n      ... and " + utf16_of(std::to_string(12 - shares[1])) + u" more";
    expected += u"\n   /f/Help/\n      mine.txt\nmay contain data so they will not be deleted (" +
                utf16_of(std::to_string(kept.size())) + u" in all)\n\n      Continue uninstalling?";
    EXPECT_EQ(texts().at(0), expected);
}

} // namespace
