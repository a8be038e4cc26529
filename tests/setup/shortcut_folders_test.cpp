// The working folder the install-type step gives the shortcuts: a client's in the server's
// data folder, a user-data install's in that folder; the uninstaller and the icon stay with
// the install folder.

#include "foundation/files/native_path.h"
#include "setup/shortcuts/shortcuts.h"
#include "tests/setup/desktop_fixture.h"

namespace {

// Runs CreateItems once per combination of server and data folder, then reads the two menu entries
// back from disk and compares their Path and Icon lines, along with the start folder CreateItems
// stores in the fields.
class ShortcutFolders : public DesktopTest {};

TEST_F(ShortcutFolders, TheEntriesWorkWhereTheDataAre) {
    const std::string folder = home("Apps/Crypt");
    const std::string server = home("mnt/share/Zelvane");
    const std::string data = home(".local/share/Crypt");
    // Only the install folder is made here; the server and data folders are just names, and
    // CreateItems has to succeed with them all the same.
    std::filesystem::create_directories(folder);
    make_program(folder + "/zelvane");
    make_program(folder + "/un-install");
    struct Case {
        const char* name;
        std::string server, data;
        // The server folder wins for the program: with both set it works in the server folder,
        // while the uninstaller falls back to the install folder instead of the data folder.
        std::string program_path, uninstaller_path;
    } cases[] = {
        {"neither", "", "", folder, folder},
        {"a data folder", "", data, data, data},
        {"a server data folder", server, "", server, folder},
        {"both", server, data, server, folder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TShortcutFields f;
        f.install_folder = wide(folder);
        f.uninstaller_path = wide(folder + "/un-install");
        f.server_data_folder = wide(c.server);
        f.data_folder = wide(c.data);
        // Nothing is removed between cases, so each call must rewrite the same group's entries; a
        // Path left from "neither" would fail "a data folder".
        ASSERT_TRUE(CreateItems(f, nullptr));
        EXPECT_EQ(native_path(f.start_folder), c.program_path);
        const std::string program = read_all(group("Crypt", "Data-Zelvane.desktop"));
        const std::string uninstaller = read_all(group("Crypt", "Uninstall-Data-Zelvane.desktop"));
        // The line breaks on both sides make this match the whole line, so a longer path with the
        // same beginning fails.
        EXPECT_NE(program.find("\nPath=" + c.program_path + "\n"), std::string::npos) << program;
        EXPECT_NE(uninstaller.find("\nPath=" + c.uninstaller_path + "\n"), std::string::npos) << uninstaller;
        for (const std::string& entry : {program, uninstaller})
            EXPECT_NE(entry.find("\nIcon=" + folder + "/zelvane.png\n"), std::string::npos) << entry;
    }
}

} // namespace
