/*
 * Tests file associations against a temporary set of XDG folders: the tests write mimeapps.list
 * files and desktop entries, call the association functions and check both what they return and
 * what they leave on disk. SetUp installs one system-wide application, other.desktop, that the
 * tests refer to. Registration is followed from the written files back to the command that would
 * open a file, and removal down to the generated MIME files.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/os/file_ops.h"
#include "platform/os/xdg_assoc.h"
#include "tests/platform/os/temp_folder.h"

using namespace plat::os;

namespace {

// Every XDG folder points into one temporary tree, so the test never sees the machine's own.
class XdgAssoc : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* f : {"config", "data", "sysconfig", "sysdata/applications", "data/applications"})
            ASSERT_TRUE(make_folders(root / f));
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (root / "sysconfig").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (root / "sysdata").c_str(), 1);
        // The option before %U shows whether the arguments of the Exec line are kept when a
        // command is built from it.
        write_all(root / "sysdata/applications/other.desktop",
                  "[Desktop Entry]\nType=Application\nName=Other Editor\nExec=/usr/bin/othereditor --open %U\n");
    }
    void TearDown() override {
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS"})
            ::unsetenv(v);
    }
    TTempFolder root;
};

TEST_F(XdgAssoc, NoListWithoutAnyMimeappsEntry) {
    std::vector<TOpenWithEntry> list;
    EXPECT_FALSE(open_with_list(mime_type_for_extension("zve"), list));
    EXPECT_TRUE(list.empty());
    // The type is built from the lower-cased extension, so "ZVE" and "zve" share their
    // associations.
    EXPECT_EQ(mime_type_for_extension("ZVE"), "application/x-zve");
}

TEST_F(XdgAssoc, ListsDefaultFirstThenAddedWithoutRemoved) {
    // The system list adds gone.desktop and the user's list removes it, so a removal has to work
    // across files.
    write_all(root / "sysconfig/mimeapps.list", "[Added Associations]\napplication/x-zve=gone.desktop;\n");
    write_all(root / "config/mimeapps.list", "[Default Applications]\napplication/x-zve=other.desktop\n"
                                             "[Added Associations]\napplication/x-zve=other.desktop;third.desktop;\n"
                                             "[Removed Associations]\napplication/x-zve=gone.desktop;\n");
    std::vector<TOpenWithEntry> list;
    ASSERT_TRUE(open_with_list("application/x-zve", list));
    // other.desktop is both the default and an added association but is listed once; with
    // third.desktop that makes two.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].desktop_id, "other.desktop");
    EXPECT_EQ(list[0].program, "/usr/bin/othereditor");
    EXPECT_EQ(list[0].name, "Other Editor");
    EXPECT_EQ(list[1].desktop_id, "third.desktop");
    EXPECT_EQ(list[1].program, ""); // no such entry installed
    std::vector<std::string> argv;
    ASSERT_TRUE(default_application_command("/home/a b/x.zve", argv));
    // %U gives way to the path as a single argument, space included, since no shell splits it.
    EXPECT_EQ(argv, (std::vector<std::string>{"/usr/bin/othereditor", "--open", "/home/a b/x.zve"}));
}

TEST_F(XdgAssoc, RegisteringPutsTheProgramFirstAndKeepsTheRest) {
    write_all(root / "config/mimeapps.list", "[Default Applications]\ntext/plain=ed.desktop\n"
                                             "[Added Associations]\napplication/x-zve=other.desktop;\n");
    // Space, quotes, dollar and percent sign each have a meaning in an Exec line, so the path
    // comes back whole only if writing and reading agree on the escapes.
    const std::string program = "/opt/my \"odd\" $dir/100%/zelvane";
    ASSERT_TRUE(register_file_handler("zve", "Quenor.DataZelvane.v1.desktop", program, "Data Zelvane"));
    std::vector<TOpenWithEntry> list;
    ASSERT_TRUE(open_with_list("application/x-zve", list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].desktop_id, "Quenor.DataZelvane.v1.desktop");
    EXPECT_EQ(list[0].program, program); // the Exec quoting survives the round trip
    EXPECT_EQ(list[1].desktop_id, "other.desktop");
    std::string lists = read_all(root / "config/mimeapps.list");
    // The default of another type in the same file must outlast the rewrite.
    EXPECT_NE(lists.find("text/plain=ed.desktop"), std::string::npos);
    EXPECT_NE(lists.find("application/x-zve=Quenor.DataZelvane.v1.desktop;other.desktop;"), std::string::npos);
    std::string entry = read_all(root / "data/applications/Quenor.DataZelvane.v1.desktop");
    // NoDisplay keeps the entry out of application menus while it can still open files.
    EXPECT_NE(entry.find("NoDisplay=true"), std::string::npos);
    EXPECT_NE(entry.find("MimeType=application/x-zve;"), std::string::npos);
    std::string package = read_all(root / "data/mime/packages/zelvane-zve.xml");
    EXPECT_NE(package.find("<glob pattern=\"*.zve\"/>"), std::string::npos);
    std::vector<std::string> argv;
    ASSERT_TRUE(default_application_command("/tmp/a.zve", argv));
    EXPECT_EQ(argv, (std::vector<std::string>{program, "/tmp/a.zve"}));
    // A second registration changes nothing more.
    ASSERT_TRUE(register_file_handler("zve", "Quenor.DataZelvane.v1.desktop", program, "Data Zelvane"));
    // Compared with the text saved after the first registration, so an identifier added twice
    // would show.
    EXPECT_EQ(read_all(root / "config/mimeapps.list"), lists);
}

// The type goes with the package that made it, and with what the MIME database had made of
// it; another package of the user's stays, and a second removal finds nothing to do.
TEST_F(XdgAssoc, RemovingTheFileTypeTakesItsPackageOutOfTheDatabase) {
    ASSERT_TRUE(register_file_handler("zve", "Quenor.DataZelvane.v1.desktop", "/opt/z/zelvane", "Data Zelvane"));
    write_all(root / "data/mime/packages/mine.xml",
              "<?xml version=\"1.0\"?>\n<mime-info "
              "xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\"/>\n");
    // globs2 is generated by update-mime-database from the packages, so it is there only if that
    // tool has run. Without it the checks on generated files that need a database are skipped.
    const bool database = path_exists(root / "data/mime/globs2");
    if (database) {
        EXPECT_EQ(mime_type_for_extension("zve"), "application/x-zve");
        EXPECT_TRUE(path_exists(root / "data/mime/application/x-zve.xml"));
    }
    ASSERT_TRUE(remove_file_type("zve"));
    EXPECT_FALSE(path_exists(root / "data/mime/packages/zelvane-zve.xml"));
    EXPECT_TRUE(path_exists(root / "data/mime/packages/mine.xml"));
    // Holds in both cases: the file was either taken away with its package or never generated.
    EXPECT_FALSE(path_exists(root / "data/mime/application/x-zve.xml"));
    if (database) {
        // The user's own package does not mention zve, so a trace of it in the globs would have to
        // come from the removed type.
        EXPECT_EQ(read_all(root / "data/mime/globs2").find("zve"), std::string::npos);
    }
    EXPECT_TRUE(remove_file_type("zve"));
}

} // namespace
