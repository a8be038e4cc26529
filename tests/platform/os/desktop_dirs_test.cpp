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
    // The old values are saved before anything can fail, so TearDown finds one for each variable
    // even if a folder cannot be made. An unset variable is kept as nullopt, apart from one set to
    // an empty string.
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
    // A variable that was unset is removed again rather than set to "", since programs may tell
    // the two apart.
    void TearDown() override {
        for (size_t i = 0; i < std::size(VARS); ++i) {
            if (saved_[i])
                ::setenv(VARS[i], saved_[i]->c_str(), 1);
            else
                ::unsetenv(VARS[i]);
        }
    }
    // saved_ is filled in this order and read back by the same index.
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
    // The user-dirs.dirs cases cover a line that is not the first, a trailing slash that is
    // dropped ("/srv/desk top/" becomes "/srv/desk top"), the home folder itself, and escaped
    // quotes that come back as plain ones.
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
    // The file is removed before each case so that nullptr really means no file and nothing is
    // left from the case before. The calls share one process, so the answer has to follow the file
    // as it changes.
    for (const TCase& c : cases) {
        (void)remove_file(root / "home/.config/user-dirs.dirs");
        if (c.dirs)
            write_all(root / "home/.config/user-dirs.dirs", c.dirs);
        EXPECT_EQ(desktop_folder(), c.desktop) << (c.dirs ? c.dirs : "(none)");
    }
}

// The list starts with another program's line for the very type being registered. Unregistering
// must therefore go by the entry's id and not drop everything said about the type.
TEST_F(DesktopDirs, UnregisteringTakesBackOurEntryAndLinesOnly) {
    write_all(root / "home/.config/mimeapps.list", "[Default Applications]\ntext/plain=ed.desktop\n"
                                                   "[Added Associations]\napplication/x-zve=other.desktop;\n");
    const std::string id = "Quenor.DataZelvane.v1.desktop";
    ASSERT_TRUE(register_file_handler("zve", id, "/opt/z/zelvane", "Data Zelvane"));
    const std::string entry = root / "home/.local/share/applications/" + id;
    ASSERT_TRUE(path_exists(entry));
    ASSERT_TRUE(unregister_file_handler("zve", id));
    EXPECT_FALSE(path_exists(entry));
    // The id is looked for in the whole text, so a mention left in any section fails the test.
    const std::string lists = read_all(root / "home/.config/mimeapps.list");
    EXPECT_EQ(lists.find(id), std::string::npos) << lists;
    EXPECT_NE(lists.find("text/plain=ed.desktop\n"), std::string::npos) << lists;
    EXPECT_NE(lists.find("application/x-zve=other.desktop;\n"), std::string::npos) << lists;
    // The type stays known, so other programs that handle it keep working.
    EXPECT_TRUE(path_exists(root / "home/.local/share/mime/packages/zelvane-zve.xml"));
    // Nothing left to undo is no failure.
    EXPECT_TRUE(unregister_file_handler("zve", id));
}

// The path holds a space, quotes, a dollar sign, backticks, a percent sign and a backslash, so a
// character lost or doubled in either direction shows up. exec_quote adds no field code, so
// expanding with an empty file name gives the program alone; exec_line_for is the same text with "
// %f" after it.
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

// What desktop-file-validate says of an entry; empty when it accepts it.
std::string validation_of(const std::string& entry) {
    // The output goes to a file beside the entry. The shell command wraps both paths in single
    // quotes, so the entry's path must not contain one.
    const std::string out = entry + ".check";
    const int rc = std::system(("desktop-file-validate '" + entry + "' >'" + out + "' 2>&1").c_str());
    const std::string said = read_all(out);
    (void)remove_file(out);
    // Text from a successful run is returned too, so a mere warning also fails a test that expects
    // "". A failure is never empty, even if the tool printed nothing. rc is the raw wait status,
    // so on Linux an exit code of 1 reads as 256.
    return rc == 0 ? said : "exit " + std::to_string(rc) + ": " + said;
}

TEST_F(DesktopDirs, EveryCharacterTheFormatReservesIsQuotedInExec) {
    struct TCase {
        const char* program;
        const char* exec; // the Exec value as it stands in the entry
    };
    // Two layers of escaping add up. Quoting turns a double quote into \" and the entry's string
    // rules double that backslash, giving \\" in the file; a backslash becomes two and then four.
    // A percent sign is doubled because a single one starts a field code such as %f.
    const TCase cases[] = {
        {"/opt/zelvane", R"("/opt/zelvane")"},
        {"/opt/my app/zelvane", R"("/opt/my app/zelvane")"},
        {"/opt/a\"b`c$d\\e", R"("/opt/a\\"b\\`c\\$d\\\\e")"},
        {"/opt/100%/zelvane", R"("/opt/100%%/zelvane")"},
        {"/opt/'~|&;<>*?#()/zelvane", R"("/opt/'~|&;<>*?#()/zelvane")"},
        {"/opt/Отчёт 🗂/zelvane", R"("/opt/Отчёт 🗂/zelvane")"},
    };
    int n = 0;
    for (const TCase& c : cases) {
        EXPECT_EQ(exec_quote(c.program), c.exec) << c.program;
        EXPECT_EQ(exec_line_for(c.program), std::string(c.exec) + " %f") << c.program;
        // Each case has an entry of its own, numbered by n, so the paths under test never become
        // part of a file name.
        const std::string entry = root / ("case" + std::to_string(n++) + ".desktop");
        write_all(entry, "[Desktop Entry]\nType=Application\nName=X\nExec=" + exec_line_for(c.program) + "\n");
        EXPECT_EQ(validation_of(entry), "") << c.program;
        std::vector<std::string> exec;
        ASSERT_TRUE(desktop_entry_exec_at(entry, exec)) << c.program;
        // The file name has a space and must still arrive as one argument, so %f has to be filled
        // in after the line is split into words.
        EXPECT_EQ(expand_exec(exec, "/home/u/a b.zve"), (std::vector<std::string>{c.program, "/home/u/a b.zve"}))
            << c.program;
    }
}

// The refused paths hold control characters, bytes that are not UTF-8, or nothing at all. An empty
// string is how exec_quote and exec_line_for report the refusal.
TEST_F(DesktopDirs, APathTheFormatCannotSayIsRefusedAndNoEntryIsWritten) {
    // A line break would end the Exec line and start a key of the path's own choosing.
    const char* const refused[] = {"/opt/a\nExec=/bin/evil\n/zelvane",
                                   "/opt/a\rb/zelvane",
                                   "/opt/a\tb/zelvane",
                                   "/opt/a\x01/zelvane",
                                   "/opt/a\x7f/zelvane",
                                   "/opt/\xff\xfe/zelvane",
                                   ""};
    for (const char* program : refused) {
        EXPECT_FALSE(exec_path_writable(program)) << program;
        EXPECT_EQ(exec_quote(program), "") << program;
        EXPECT_EQ(exec_line_for(program), "") << program;
        // Registration has to refuse before it touches the disk: neither the entry nor
        // mimeapps.list may exist afterwards. The cases share one folder, so a file written by one
        // of them would fail the later ones too.
        const TOsResult r = register_file_handler("zve", "zelvane-zve.desktop", program, "Data Zelvane");
        EXPECT_EQ(r.code, ERROR_INVALID_NAME) << program;
        EXPECT_FALSE(path_exists(root / "home/.local/share/applications/zelvane-zve.desktop")) << program;
        EXPECT_FALSE(path_exists(root / "home/.config/mimeapps.list")) << program;
    }
}

} // namespace
