// Where the desktop is, and undoing the encrypted-file association.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/os/file_ops.h"
#include "platform/os/user_dirs.h"
#include "platform/os/xdg_assoc.h"
#include "tests/platform/os/temp_folder.h"

using namespace plat::os;

namespace {

// HOME and the XDG folders point into one temporary tree and come back afterwards.
class DesktopDirs : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : VARS) {
            const char* value = std::getenv(v);
            saved_.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
        ASSERT_TRUE(make_folders(root / "home/.config"));
        ASSERT_TRUE(make_folders(root / "sysconfig"));
        ASSERT_TRUE(make_folders(root / "sysdata"));
        ::setenv("HOME", (root / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / "home/.config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "home/.local/share").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (root / "sysconfig").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (root / "sysdata").c_str(), 1);
    }
    void TearDown() override {
        for (size_t i = 0; i < std::size(VARS); ++i) {
            if (saved_[i])
                ::setenv(VARS[i], saved_[i]->c_str(), 1);
            else
                ::unsetenv(VARS[i]);
        }
    }
    static constexpr const char* VARS[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS",
                                           "XDG_DATA_DIRS"};
    std::vector<std::optional<std::string>> saved_;
    TTempFolder root;
};

TEST_F(DesktopDirs, TheDesktopFromUserDirsElseBelowHome) {
    const std::string home = root / "home";
    struct TCase {
        const char* dirs; // nullptr: no user-dirs.dirs
        std::string desktop;
    };
    const TCase cases[] = {
        {nullptr, home + "/Desktop"},
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", home + "/Schreibtisch"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nXDG_DESKTOP_DIR=\"/srv/desk top/\"\n", "/srv/desk top"},
        {"XDG_DESKTOP_DIR=\"$HOME\"\n", home},
        {"XDG_DESKTOP_DIR=\"$HOME/Bureau \\\"A\\\"\"\n", home + "/Bureau \"A\""},
        // A relative folder or a broken line is no desktop.
        {"XDG_DESKTOP_DIR=\"Desk\"\n", home + "/Desktop"},
        {"XDG_DESKTOP_DIR=\"$HOME/Desk\n", home + "/Desktop"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", home + "/Desktop"},
    };
    for (const TCase& c : cases) {
        (void)remove_file(root / "home/.config/user-dirs.dirs");
        if (c.dirs)
            write_all(root / "home/.config/user-dirs.dirs", c.dirs);
        EXPECT_EQ(desktop_folder(), c.desktop) << (c.dirs ? c.dirs : "(none)");
    }
}

TEST_F(DesktopDirs, UnregisteringTakesBackOurEntryAndLinesOnly) {
    write_all(root / "home/.config/mimeapps.list", "[Default Applications]\ntext/plain=ed.desktop\n"
                                                   "[Added Associations]\napplication/x-zve=other.desktop;\n");
    const std::string id = "Quenor.DataZelvane.v1.desktop";
    ASSERT_TRUE(register_file_handler("zve", id, "/opt/z/zelvane", "Data Zelvane"));
    const std::string entry = root / "home/.local/share/applications/" + id;
    ASSERT_TRUE(path_exists(entry));
    ASSERT_TRUE(unregister_file_handler("zve", id));
    EXPECT_FALSE(path_exists(entry));
    const std::string lists = read_all(root / "home/.config/mimeapps.list");
    EXPECT_EQ(lists.find(id), std::string::npos) << lists;
    EXPECT_NE(lists.find("text/plain=ed.desktop\n"), std::string::npos) << lists;
    EXPECT_NE(lists.find("application/x-zve=other.desktop;\n"), std::string::npos) << lists;
    // The type stays known, so other programs that handle it keep working.
    EXPECT_TRUE(path_exists(root / "home/.local/share/mime/packages/zelvane-zve.xml"));
    // Nothing left to undo is no failure.
    EXPECT_TRUE(unregister_file_handler("zve", id));
}

TEST_F(DesktopDirs, AnExecQuotedAloneReadsBackAsTheProgram) {
    const std::string program = "/opt/a \"b\" $c `d` 100% \\e/zelvane";
    write_all(root / "x.desktop", "[Desktop Entry]\nType=Application\nName=X\nExec=" + exec_quote(program) + "\n");
    std::vector<std::string> exec;
    std::string name;
    ASSERT_TRUE(desktop_entry_exec_at(root / "x.desktop", exec, &name));
    EXPECT_EQ(expand_exec(exec, ""), std::vector<std::string>{program});
    EXPECT_EQ(name, "X");
    EXPECT_EQ(exec_line_for(program), exec_quote(program) + " %f");
    EXPECT_FALSE(desktop_entry_exec_at(root / "missing.desktop", exec));
}

} // namespace
