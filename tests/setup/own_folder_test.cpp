// The install folder is a folder of the program's own: the folders it refuses and why, and
// the user's files it names before an install among them.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "foundation/files/native_path.h"
#include "foundation/ui/ui_service.h"
#include "setup/uninstall/remove_files.h"
#include "setup/wizard/own_folder.h"
#include "tests/setup/desktop_fixture.h"

namespace {

// Checks what an install does with a chosen folder: it refuses an unfit one, lists the user's
// entries in one that will do, and asks before the program is laid among them. The helper reason()
// checks the fixed head and the closing advice of a refusal and returns the one line that differs,
// so the table of folders can compare short texts. The tests build their folders below the
// fixture's home, and the answer to the question has to be put into ui_->answers before the call
// that asks it.
class OwnFolder : public DesktopTest {
protected:
    // The reason's first line for the folder, "" when it is accepted.
    static std::u16string reason(const std::string& folder) {
        const std::u16string text = str(install_folder_refusal(wide(folder)));
        if (text.empty())
            return text;
        const std::u16string head = u"Cannot install into:\n   " + widen(folder) + u"\n";
        // With position 0, rfind can match at the very start and nowhere else, so this tests that
        // the text begins with the head.
        EXPECT_EQ(text.rfind(head, 0), 0u) << to_utf8(text);
        EXPECT_NE(text.find(u"\n\nChoose a folder of its own, which the install makes."), std::u16string::npos);
        const std::u16string rest = text.substr(head.size());
        return rest.substr(0, rest.find(u'\n'));
    }
};

TEST_F(OwnFolder, TheFoldersThatCannotBeAnInstallationsOwn) {
    std::filesystem::create_directories(home("Documents"));
    // The link has to exist before the cases run: shared/zelvane is refused because the link leads
    // it to /usr/share/zelvane.
    ASSERT_EQ(::symlink("/usr/share", home("shared").c_str()), 0);
    struct TCase {
        std::string folder;
        std::u16string reason; // its first line; "": accepted
    };
    const std::u16string home_text = u"This is your home folder: the program's";
    const std::u16string above = u"This folder holds your home folder: the";
    const std::u16string system = u"This is a folder of the system: its files";
    const std::u16string desktop_own = u"Your desktop keeps its own files in this";
    // Depth counts: /opt itself is refused and /opt/zelvane accepted, while /etc/zelvane is
    // refused although it is a folder of its own. Documents/.. reaches the home by a detour and
    // must give the home's reason. TMPDIR has to be set here, as a std::string cannot be made from
    // a null pointer.
    const TCase cases[] = {
        {home(""), home_text},
        {home("Documents/.."), home_text},
        {home_.parent_path().string(), above},
        {"/", above},
        {"/usr", system},
        {"/usr/local/share/zelvane", system},
        {"/etc/zelvane", system},
        {"/opt", system},
        {"/srv", system},
        {home("shared/zelvane"), system}, // a link of the user's to a system folder
        {std::string(std::getenv("TMPDIR")) + "/zelvane", u"This folder is temporary space, which the"},
        {home(".local/share"), desktop_own},
        {home(".local/share/applications"), desktop_own},
        {home(".config"), desktop_own},
        {home("Desktop"), desktop_own},
        {home(".local/share/Zelvane"), u""},
        {home("Apps/Zelvane"), u""},
        {home("Documents"), u""}, // a folder of the user's: its files are asked about
        {"/opt/zelvane", u""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(reason(c.folder), c.reason) << c.folder;
}

TEST_F(OwnFolder, TheUsersFilesAreNamedAndNoIsTheDefault) {
    struct TCase {
        const char* what;
        std::vector<std::string> files; // below the folder
        std::vector<std::u16string> named;
    };
    // The same kind of file counts differently by its company: letter.odt is named in a folder
    // without the program, but notes.txt beside an installed zelvane is not.
    const TCase cases[] = {
        {"a missing folder", {}, {}},
        {"an empty folder", {"."}, {}},
        {"letters", {"letter.odt", "secret.zve", "photos/a.jpg"}, {u"letter.odt", u"photos/", u"secret.zve"}},
        {"an installation with notes", {"zelvane", "Zelvane.phf", "notes.txt"}, {}},
        {"the program's records only", {"Zelvane.phf", "Profile.phf"}, {}},
    };
    const std::string folder = home("Documents");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without the folder, so no files pass from one to the next, and a case
        // with no files leaves it missing.
        std::filesystem::remove_all(folder);
        for (const std::string& f : c.files) {
            // For "." the parent path is the folder itself, which is made and stays empty; for
            // photos/a.jpg it is the photos folder.
            std::filesystem::create_directories(std::filesystem::path(folder + "/" + f).parent_path());
            if (f != ".")
                write_bytes(folder + "/" + f, f);
        }
        std::vector<TString> names;
        TString failure;
        ASSERT_TRUE(users_entries(wide(folder), names, failure));
        std::vector<std::u16string> named;
        for (const TString& n : names)
            named.push_back(str(n));
        // The order is compared too: secret.zve is written before photos/a.jpg but must come after
        // photos/ in the list.
        EXPECT_EQ(named, c.named);
    }
    ui_->answers = {mb::IDNO};
    // The names are passed in by hand, so the text does not depend on what the last case left in
    // the folder.
    EXPECT_FALSE(install_among_users_files(wide(folder), {wide("letter.odt"), wide("photos/")}));
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].title, u"Folder Not Empty:");
    EXPECT_EQ(ui_->boxes[0].type & mb::DEFBUTTON2, mb::DEFBUTTON2);
    EXPECT_EQ(
        ui_->boxes[0].text,
        u"The folder\n   " + widen(folder) +
            u"\nalready holds 2 files or folders of yours:\n      letter.odt\n      photos/\n\nThe program's files "
            u"would lie among them.\nThey stay as they are, and an uninstall\nleaves them there, with the "
            u"folder.\n\nInstall into this folder anyway?\nClick 'No' to choose another folder.");
}

// A folder that cannot be read is told with its reason, never taken for an empty one.
TEST_F(OwnFolder, AFolderThatCannotBeReadIsNoEmptyFolder) {
    // A plain file in the folder's place makes the reading fail for root as well, which taking
    // away permissions would not.
    write_bytes(home("not-a-folder"), "x");
    std::vector<TString> names;
    TString failure;
    EXPECT_FALSE(kept_entries(wide(home("not-a-folder")), names, failure));
    EXPECT_EQ(str(failure), u"Cannot read the folder:\n   " + widen(home("not-a-folder")) + u"\n   (Not a directory)");
}

} // namespace
