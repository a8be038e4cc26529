// The shortcuts as desktop entries: their content, the Exec quoting of an odd install
// folder, finding an earlier installation, removing them, and the association beside them.

#include <sys/stat.h>

#include <algorithm>

#include "foundation/files/native_path.h"
#include "platform/os/file_ops.h"
#include "platform/os/process.h"
#include "platform/os/xdg_assoc.h"
#include "setup/shortcuts/desktop_shortcut.h"
#include "setup/shortcuts/shortcuts.h"
#include "setup/shortcuts/zve_icon.h"
#include "tests/setup/desktop_fixture.h"

namespace {

class Shortcuts : public DesktopTest {
protected:
    // An install folder with the two programs; the uninstaller as the copy records it.
    TShortcutFields installed(const std::string& folder) {
        std::filesystem::create_directories(folder);
        make_program(folder + "/zelvane");
        make_program(folder + "/uninstall");
        TShortcutFields f;
        f.install_folder = wide(folder);
        f.uninstaller_path = wide(folder + "/uninstall");
        return f;
    }
    // Runs `desktop-file-validate`; its complaints, or "" when it has none.
    static std::string validate(const std::string& entry) {
        const std::string out = entry + ".check";
        const std::string command = "desktop-file-validate '" + entry + "' >'" + out + "' 2>&1";
        const int rc = std::system(command.c_str());
        std::string said = read_all(out);
        std::filesystem::remove(out);
        return rc == 0 ? said : "exit " + std::to_string(rc) + ": " + said;
    }
    std::vector<std::u16string> statuses;
    std::function<void(const TString&)> status = [this](const TString& t) { statuses.emplace_back(t.Str_ptr()); };
};

TEST_F(Shortcuts, BothEntriesInTheGroupAndOnTheDesktop) {
    const std::string folder = home("Apps/Crypt");
    TShortcutFields f = installed(folder);
    ASSERT_TRUE(CreateItems(f, status));
    EXPECT_TRUE(werroR.IsEmpty()) << native_path(werroR);
    const std::string names[] = {"Data-Zelvane.desktop", "Uninstall-Data-Zelvane.desktop"};
    const std::string targets[] = {folder + "/zelvane", folder + "/uninstall"};
    for (int i = 0; i < 2; ++i) {
        const std::string in_group = group("Crypt", names[i]);
        const std::string on_desktop = desktop(names[i]);
        EXPECT_EQ(mode_of(in_group), 0644u) << in_group;
        EXPECT_EQ(mode_of(on_desktop), 0755u) << on_desktop;
        const std::string text = read_all(in_group);
        EXPECT_EQ(text, read_all(on_desktop));
        EXPECT_EQ(text, "[Desktop Entry]\nType=Application\nName=" + native_path(TString(item_nameS[i])) + "\nExec=\"" +
                            targets[i] + "\"\nPath=" + folder + "\nIcon=" + folder +
                            "/zelvane.png\nTerminal=false\nCategories=Utility;\n");
        EXPECT_EQ(validate(in_group), "") << in_group;
        EXPECT_EQ(validate(on_desktop), "") << on_desktop;
    }
    // The hidden entry that opens encrypted files shows the same icon.
    const std::string handler = home(".local/share/applications/" + std::string(ZVE_HANDLER_ID));
    EXPECT_NE(read_all(handler).find("\nIcon=" + folder + "/zelvane.png\n"), std::string::npos) << read_all(handler);
    EXPECT_EQ(validate(handler), "") << handler;
    EXPECT_EQ(native_path(f.start_program), folder + "/zelvane");
    EXPECT_EQ(native_path(f.start_folder), folder);
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.front(), u"Creating the menu and desktop entries");
    EXPECT_EQ(statuses.back(), u"Creating the menu and desktop entries..12");
    // The installed program opens encrypted files from now on.
    std::vector<std::string> argv;
    ASSERT_TRUE(plat::os::default_application_command(home("a.zve"), argv));
    EXPECT_EQ(argv, (std::vector<std::string>{folder + "/zelvane", home("a.zve")}));
}

TEST_F(Shortcuts, AnOddInstallFolderSurvivesTheExecQuotingAndStarts) {
    const std::string folder = home("My \"odd\" 100% $HOME \\ `x` folder");
    TShortcutFields f = installed(folder);
    // The program notes where it runs and how it was named.
    make_program(folder + "/zelvane", "#!/bin/sh\nprintf '%s\\n%s\\n' \"$(pwd)\" \"$0\" >\"$HOME/started\"\n");
    ASSERT_TRUE(CreateItems(f, status));
    const std::string entry = group("My \"odd\" 100% $HOME \\ `x` folder", "Data-Zelvane.desktop");
    EXPECT_EQ(validate(entry), "");
    std::vector<std::string> exec;
    ASSERT_TRUE(plat::os::desktop_entry_exec_at(entry, exec));
    const std::vector<std::string> argv = plat::os::expand_exec(exec, "");
    ASSERT_EQ(argv, std::vector<std::string>{folder + "/zelvane"});
    // Started the way a menu starts it: the Exec line's program, in the entry's Path.
    plat::os::TProcess p;
    ASSERT_TRUE(plat::os::start_process(argv[0], {}, folder, p));
    int code = -1;
    ASSERT_TRUE(plat::os::wait_process(p, 10000, code));
    EXPECT_EQ(read_all(home("started")), folder + "\n" + folder + "/zelvane\n");
    TString found;
    ASSERT_TRUE(FindItems(found));
    EXPECT_EQ(native_path(found), folder);
}

// A line break in the install folder would end the Exec line and start a key of the
// folder name's choosing: no entry is written for such a folder.
TEST_F(Shortcuts, AnInstallFolderNoEntryCanNameGetsNoEntry) {
    const std::string folder = home("odd\nExec=/bin/false\nfolder");
    const std::string text = shortcut_text(TString(u"Data Zelvane"), wide(folder + "/zelvane"), wide(folder));
    EXPECT_EQ(text, "");
    const std::string entry = home("Data-Zelvane.desktop");
    EXPECT_EQ(save_shortcut(wide(entry), text, 0644).code, plat::os::ERROR_INVALID_NAME);
    EXPECT_FALSE(plat::os::path_exists(entry));
}

TEST_F(Shortcuts, AnEarlierInstallationIsFoundThroughItsEntry) {
    struct TCase {
        const char* where; // desktop, group, parent, none
        std::string target;
        bool found;
        std::string folder;
    };
    const std::string apps = home(".local/share/applications");
    const TCase cases[] = {
        {"desktop", "/opt/one/zelvane", true, "/opt/one"},
        {"group", "/opt/two/zelvane", true, "/opt/two"},
        {"parent", "/opt/three/zelvane", true, "/opt/three"},
        {"desktop", "/opt/four/other-program", true, "/opt/four/other-program"},
        {"none", "", false, "unchanged"},
    };
    for (const TCase& c : cases) {
        (void)plat::os::remove_tree(home("Desktop"));
        (void)plat::os::remove_tree(apps);
        (void)plat::os::remove_file(home("Data-Zelvane.desktop"));
        std::filesystem::create_directories(home("Desktop"));
        std::filesystem::create_directories(apps + "/Zelvane");
        const std::string text = shortcut_text(TString(u"Data Zelvane"), wide(c.target), wide("/opt"));
        const std::string w = c.where;
        if (w == "desktop")
            write_bytes(desktop("Data-Zelvane.desktop"), text);
        else if (w == "group")
            write_bytes(apps + "/Zelvane/Data-Zelvane.desktop", text);
        else if (w == "parent")
            write_bytes(home("Data-Zelvane.desktop"), text);
        TString folder(u"unchanged");
        EXPECT_EQ(FindItems(folder), c.found) << c.where << " " << c.target;
        EXPECT_EQ(native_path(folder), c.folder) << c.where << " " << c.target;
    }
}

// Without a desktop folder an installation is found by any entry of the menu, in any folder
// below it, that starts an installed copy of the program: the handler of encrypted files
// first, then the install's own entries wherever the user moved them, then any other.
TEST_F(Shortcuts, AnInstallationIsFoundByAnyMenuEntryThatStartsAnInstalledCopy) {
    struct TEntry {
        const char* file;    // below the menu's folder
        const char* program; // below the home folder
    };
    struct TCase {
        const char* what;
        std::vector<TEntry> entries;
        const char* found; // below the home folder; null: none
    };
    const std::string apps = home(".local/share/applications");
    const std::string handler = std::string(ZVE_HANDLER_ID);
    const TCase cases[] = {
        {"an own entry moved into another folder", {{"Office/Data-Zelvane.desktop", "A/zelvane"}}, "A"},
        {"an entry of another name", {{"mine/zv.desktop", "B/zelvane"}}, "B"},
        {"the handler of encrypted files only", {{handler.c_str(), "C/zelvane"}}, "C"},
        {"the handler before an own entry",
         {{"z/Data-Zelvane.desktop", "A/zelvane"}, {handler.c_str(), "C/zelvane"}},
         "C"},
        {"an own entry before another", {{"a/zv.desktop", "B/zelvane"}, {"z/Data-Zelvane.desktop", "A/zelvane"}}, "A"},
        {"a program that is gone", {{"Apps/Data-Zelvane.desktop", "Gone/zelvane"}}, nullptr},
        {"another program", {{"Apps/Data-Zelvane.desktop", "D/other"}}, nullptr},
    };
    (void)plat::os::remove_tree(home("Desktop"));
    for (const char* folder : {"A", "B", "C"})
        (void)installed(home(folder));
    std::filesystem::create_directories(home("D"));
    make_program(home("D/other"));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        (void)plat::os::remove_tree(apps);
        for (const TEntry& e : c.entries) {
            const std::string file = apps + "/" + e.file;
            std::filesystem::create_directories(std::filesystem::path(file).parent_path());
            write_bytes(file, shortcut_text(TString(u"Data Zelvane"), wide(home(e.program)), wide(home(""))));
        }
        TString folder(u"unchanged");
        EXPECT_EQ(FindItems(folder), c.found != nullptr);
        EXPECT_EQ(native_path(folder), c.found ? home(c.found) : "unchanged");
    }
}

// Entries the user moved in the menu still belong to their installation: its uninstall
// removes them there, and leaves the user's folder and what else it holds.
TEST_F(Shortcuts, MovedEntriesGoWithTheirInstallation) {
    TShortcutFields f = installed(home("Apps/Crypt"));
    ASSERT_TRUE(CreateItems(f, status));
    const std::string office = home(".local/share/applications/Office");
    std::filesystem::create_directories(office);
    write_bytes(office + "/writer.desktop", "[Desktop Entry]\n");
    std::filesystem::rename(group("Crypt", "Data-Zelvane.desktop"), office + "/Data-Zelvane.desktop");
    const std::vector<TString> entries = menu_entries_of(f.install_folder);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(native_path(entries[0]), group("Crypt", "Uninstall-Data-Zelvane.desktop"));
    EXPECT_EQ(native_path(entries[1]), office + "/Data-Zelvane.desktop");
    EXPECT_TRUE(RemoveItems(f.install_folder));
    EXPECT_EQ(listing(office), "writer.desktop");
    EXPECT_FALSE(std::filesystem::exists(group("Crypt", "")));
    EXPECT_TRUE(menu_entries_of(f.install_folder).empty());
}

TEST_F(Shortcuts, RemovingWhatIsAlreadyGone) {
    TShortcutFields f = installed(home("Apps/Crypt"));
    ASSERT_TRUE(CreateItems(f, status));
    // The desktop copies are gone: that does not count.
    std::filesystem::remove(desktop("Data-Zelvane.desktop"));
    std::filesystem::remove(desktop("Uninstall-Data-Zelvane.desktop"));
    EXPECT_TRUE(RemoveItems(f.install_folder));
    EXPECT_FALSE(std::filesystem::exists(group("Crypt", "")));
    // Now the group is gone as well: that does.
    EXPECT_FALSE(RemoveItems(f.install_folder));
    // A group that holds something else of the user's stays, and says so.
    ASSERT_TRUE(CreateItems(f, status));
    write_bytes(group("Crypt", "mine.desktop"), "[Desktop Entry]\n");
    EXPECT_FALSE(RemoveItems(f.install_folder));
    EXPECT_TRUE(std::filesystem::exists(group("Crypt", "mine.desktop")));
    EXPECT_FALSE(std::filesystem::exists(group("Crypt", "Data-Zelvane.desktop")));
    EXPECT_FALSE(std::filesystem::exists(desktop("Data-Zelvane.desktop")));
}

// Two installations of one name, the second of which took the desktop's entries and the
// handler over: each has a menu group of its own; removing the first one's leaves the second
// one's entries, group and handler alone; removing the second one's then takes them.
TEST_F(Shortcuts, RemovingLeavesTheEntriesAnotherInstallationTookOver) {
    TShortcutFields first = installed(home("Old/Zelvane"));
    ASSERT_TRUE(CreateItems(first, status));
    TShortcutFields second = installed(home("Apps/Zelvane"));
    ASSERT_TRUE(CreateItems(second, status));
    for (const auto& [name, program] :
         {std::pair{"Zelvane", "Old/Zelvane/zelvane"}, {"Zelvane-2", "Apps/Zelvane/zelvane"}})
        EXPECT_NE(read_all(group(name, "Data-Zelvane.desktop")).find("\nExec=\"" + home(program) + "\"\n"),
                  std::string::npos)
            << name;
    const std::string handler = home(".local/share/applications/" + std::string(ZVE_HANDLER_ID));
    EXPECT_FALSE(zve_handler_elsewhere(second.install_folder));
    EXPECT_TRUE(zve_handler_elsewhere(first.install_folder));
    const std::string before = read_all(group("Zelvane-2", "Data-Zelvane.desktop")) + read_all(handler);
    EXPECT_TRUE(RemoveItems(first.install_folder));
    EXPECT_FALSE(std::filesystem::exists(group("Zelvane", "")));
    EXPECT_EQ(read_all(group("Zelvane-2", "Data-Zelvane.desktop")) + read_all(handler), before);
    EXPECT_TRUE(std::filesystem::exists(desktop("Uninstall-Data-Zelvane.desktop")));
    EXPECT_TRUE(RemoveItems(second.install_folder));
    EXPECT_FALSE(std::filesystem::exists(group("Zelvane-2", "")));
    EXPECT_FALSE(std::filesystem::exists(desktop("Data-Zelvane.desktop")));
}

TEST_F(Shortcuts, EncryptedFilesShowTheProgramsIconAtEachSizeTheInstallHolds) {
    const std::string folder = home("Apps/Crypt");
    TShortcutFields f = installed(folder);
    write_bytes(folder + "/zelvane-16.png", "sixteen");
    write_bytes(folder + "/zelvane-48.png", "forty-eight");
    ASSERT_TRUE(CreateItems(f, status));
    EXPECT_TRUE(werroR.IsEmpty()) << native_path(werroR);
    // Desktops name a type's icon after the type.
    const std::string mime = plat::os::mime_type_for_extension("zve");
    std::string icon_name = mime;
    std::replace(icon_name.begin(), icon_name.end(), '/', '-');
    const auto icon = [&](const std::string& size) {
        return home(".local/share/icons/hicolor/" + size + "x" + size + "/mimetypes/" + icon_name + ".png");
    };
    EXPECT_EQ(read_all(icon("16")), "sixteen");
    EXPECT_EQ(read_all(icon("48")), "forty-eight");
    EXPECT_EQ(listing(home(".local/share/icons/hicolor")), "16x16 48x48");
    ASSERT_TRUE(remove_zve_icon());
    EXPECT_FALSE(std::filesystem::exists(icon("16")));
    EXPECT_FALSE(std::filesystem::exists(icon("48")));
}

// The desktop is the folder the user's folder settings name. Without one (none there, or
// the home folder itself, which the settings name for a desktop the user does without) the
// entries are in the menu only: no folder is made for them and no failure is told.
TEST_F(Shortcuts, TheEntriesGoOntoTheUsersOwnDesktopOrIntoTheMenuOnly) {
    struct TCase {
        const char* name;
        const char* user_dirs; // the XDG_DESKTOP_DIR line; null: no settings file
        const char* desktop;   // below the home folder, made before the install; null: none
        const char* entries;   // where the desktop entries go; null: nowhere
    };
    const TCase cases[] = {
        {"the usual desktop", nullptr, "Desktop", "Desktop"},
        {"no desktop folder", nullptr, nullptr, nullptr},
        {"a desktop of the user's naming", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"", "Schreibtisch", "Schreibtisch"},
        {"the named desktop missing", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"", "Desktop", nullptr},
        {"a desktop done without", "XDG_DESKTOP_DIR=\"$HOME/\"", "Desktop", nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* d : {"Desktop", "Schreibtisch", ".local/share/applications"})
            (void)plat::os::remove_tree(home(d));
        std::filesystem::remove(home(".config/user-dirs.dirs"));
        if (c.user_dirs)
            write_bytes(home(".config/user-dirs.dirs"), std::string(c.user_dirs) + "\n");
        if (c.desktop)
            std::filesystem::create_directories(home(c.desktop));
        werroR = u"";
        num_werroR = 0;
        TShortcutFields f = installed(home("Apps/Crypt"));
        EXPECT_TRUE(CreateItems(f, status));
        EXPECT_TRUE(werroR.IsEmpty()) << native_path(werroR);
        EXPECT_EQ(f.on_desktop, c.entries != nullptr);
        EXPECT_TRUE(std::filesystem::exists(group("Crypt", "Data-Zelvane.desktop")));
        EXPECT_TRUE(std::filesystem::exists(group("Crypt", "Uninstall-Data-Zelvane.desktop")));
        if (c.entries) {
            EXPECT_TRUE(std::filesystem::exists(home(std::string(c.entries) + "/Data-Zelvane.desktop")));
        }
        for (const char* d : {"Desktop", "Schreibtisch"})
            if (!c.desktop || std::string(d) != c.desktop) {
                EXPECT_FALSE(std::filesystem::exists(home(d))) << d;
            }
        EXPECT_FALSE(std::filesystem::exists(home("Data-Zelvane.desktop")));
        // The uninstall finds the menu entries and leaves the desktop alone.
        EXPECT_TRUE(RemoveItems(f.install_folder));
        EXPECT_FALSE(std::filesystem::exists(group("Crypt", "")));
    }
}

TEST_F(Shortcuts, TheGroupIsTheInstallFoldersLastName) {
    TString desktop_folder, group_folder;
    ASSERT_TRUE(GetShortcutLocation(desktop_folder, group_folder, wide("/home/u/Apps/Crypt")));
    EXPECT_EQ(native_path(desktop_folder), home("Desktop"));
    EXPECT_EQ(native_path(group_folder), home(".local/share/applications/Crypt"));
    ASSERT_TRUE(GetShortcutLocation(desktop_folder, group_folder, TString()));
    EXPECT_EQ(native_path(group_folder), home(".local/share/applications/Zelvane"));
    // Without XDG_DATA_HOME the menu lies below the home folder.
    ::unsetenv("XDG_DATA_HOME");
    ASSERT_TRUE(GetShortcutLocation(desktop_folder, group_folder, TString()));
    EXPECT_EQ(native_path(group_folder), home(".local/share/applications/Zelvane"));
}

} // namespace
