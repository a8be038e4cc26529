// The uninstaller's boxes on the real widgets: both confirmations, the data-file question
// and both closing reports, each left as a screenshot in the build folder.

#include <sys/stat.h>

#include <filesystem>

#include "forms/ui/vcl_ui_service.h"
#include "foundation/files/native_path.h"
#include "foundation/ui/ui_service.h"
#include "platform/vcl/tapplication.h"
#include "platform/vcl/vcl_testing.h"
#include "setup/shortcuts/shortcuts.h"
#include "setup/uninstall/uninstall.h"
#include "tests/setup/desktop_fixture.h"

namespace {

// Runs the whole uninstall against the real widget boxes, answering each from a prepared list and
// comparing the titles and texts that were seen. Each test first calls install(), which lays out a
// small product in the sandboxed home folder and makes it the working folder. It then queues its
// answers in TBoxAnswers and calls run(). The seen boxes, the screenshots and what is left on disk
// are checked afterwards. The answers are matched to the boxes by order, so a box more or less in
// the uninstall shifts every later answer and picture.
class UninstallBoxes : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        // Comes after the base set-up, so that the widget service is the one in place when the
        // test starts.
        install_vcl_ui_service();
        // A global that a refused uninstall clears, so every test has to set it again.
        uninstalL = true;
    }
    // Built on previous_dir_ and not on the working folder, which install() moves into the program
    // folder that a run may delete.
    std::string png(const char* name) const { return (previous_dir_ / name).string(); }
    std::string install() {
        const std::string folder = home("Apps/Zelvane");
        std::filesystem::create_directories(folder + "/Help");
        make_program(folder + "/zelvane");
        make_program(folder + "/uninstall");
        make_settings(folder + "/Zelvane.phf", {});
        // The key pair the data question names.
        std::filesystem::create_directories(folder + "/OldVersion");
        for (const char* key : {"/Ada-Lovelace-1.bkey", "/Ada-Lovelace-1_vkey.zve", "/OldVersion/Ada-Lovelace-1.bkey"})
            write_bytes(folder + key, "key");
        TShortcutFields f;
        f.install_folder = wide(folder);
        f.uninstaller_path = wide(folder + "/uninstall");
        EXPECT_TRUE(CreateItems(f, {}));
        // The uninstall is told no folder by run(): it works on the one it stands in, so this has
        // to follow the creation of the folder.
        std::filesystem::current_path(folder);
        return folder;
    }
    // The closing box: ~/Apps, made here with no note of the install's, was there before it.
    std::u16string all_deleted() const {
        return u"All program components have been deleted.\n\nThe folder the program was installed in stays:\n   " +
               widen(home("Apps")) + u"\n      it was there before the install";
    }
    void run() {
        TUninstallFields f;
        f.host_name = u"LX";
        Uninstall(f);
    }
};

TEST_F(UninstallBoxes, TheQuestionsTheKeptFolderAndTheReport) {
    const std::string folder = install();
    // Files that neither the install nor the program makes. They bring up the data-file question
    // and, later, the box about the kept folder.
    for (const char* f : {"notes.txt", "report.odt", "photo.jpg", "copy.zve"})
        write_bytes(folder + "/" + f, "mine");
    const char* shots[] = {"uninstall_confirm.png", "uninstall_confirm_data.png", "uninstall_data_file.png",
                           "uninstall_kept_folder.png", "uninstall_report_kept.png"};
    // Pictures of an earlier run are removed first, otherwise the existence checks at the end
    // could pass on old files.
    for (const char* s : shots)
        std::filesystem::remove(png(s));
    // 6 is the message box code for Yes and 1 the one for OK: three questions are agreed to, then
    // two notices are closed.
    TBoxAnswers boxes(
        {{6, png(shots[0])}, {6, png(shots[1])}, {6, png(shots[2])}, {1, png(shots[3])}, {1, png(shots[4])}});
    run();
    const std::vector<TSeenBox>& seen = boxes.seen();
    // An assertion that ends the test, since the lines below index up to seen[4].
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].title, u"Confirm Uninstall:");
    EXPECT_EQ(seen[1].title, u"Confirm Deleting of Data:");
    EXPECT_NE(seen[1].text.find(u"\n      OldVersion/Ada-Lovelace-1.bkey\n"), String::npos);
    EXPECT_EQ(seen[2].title, u"Data File Found:");
    // The names are expected in alphabetical order, although they were written in another one.
    EXPECT_NE(seen[2].text.find(u"\n   " + widen(folder) +
                                u"/\n      copy.zve\n      notes.txt\n      photo.jpg\n      "
                                u"report.odt\n"),
              String::npos);
    // rfind from position 0 can only match at the start, so this tests the beginning of the text.
    EXPECT_EQ(seen[3].text.rfind(u"The folder\n", 0), 0u);
    EXPECT_EQ(seen[4].text, all_deleted());
    for (const TSeenBox& box : seen)
        EXPECT_NE(box.title, u"Debug:");
    for (const char* s : shots)
        EXPECT_TRUE(std::filesystem::exists(png(s))) << s;
    // Help, OldVersion, the keys and the programs are gone; just the four user files remain.
    EXPECT_EQ(listing(folder), "copy.zve notes.txt photo.jpg report.odt");
}

TEST_F(UninstallBoxes, TheReportOfWhatIsLeft) {
    const std::string folder = install();
    // A help page that cannot be removed: read-only files are never removed unasked.
    write_bytes(folder + "/Help/contents.htm", "<html>");
    ASSERT_EQ(::chmod((folder + "/Help/contents.htm").c_str(), 0400), 0);
    std::filesystem::remove(png("uninstall_report_left.png"));
    // An empty path stands where no picture is checked. The third box comes before the closing
    // report, and its text is not compared.
    TBoxAnswers boxes({{6, {}}, {6, {}}, {1, {}}, {1, png("uninstall_report_left.png")}});
    run();
    // back() on an empty vector would be undefined.
    ASSERT_FALSE(boxes.seen().empty());
    EXPECT_EQ(boxes.seen().back().text,
              u"Some files or folders were not deleted from your computer\n\nDelete them with your file manager");
    EXPECT_TRUE(std::filesystem::exists(png("uninstall_report_left.png")));
}

TEST_F(UninstallBoxes, TheReportOfAWholeRun) {
    const std::string folder = install();
    std::filesystem::remove(png("uninstall_report_done.png"));
    // Without user files there is neither a data-file question nor a kept-folder box, so three
    // boxes remain of the five.
    TBoxAnswers boxes({{6, {}}, {6, {}}, {1, png("uninstall_report_done.png")}});
    run();
    ASSERT_EQ(boxes.seen().size(), 3u);
    EXPECT_EQ(boxes.seen()[2].text, all_deleted());
    EXPECT_TRUE(std::filesystem::exists(png("uninstall_report_done.png")));
    EXPECT_FALSE(std::filesystem::exists(folder));
}

// An installation an earlier installer put into the home folder: the uninstaller says why it
// removes nothing, in a box of its own rather than a problem report.
TEST_F(UninstallBoxes, AnInstallationInTheHomeFolderIsNotRemoved) {
    (void)install();
    make_program(home("zelvane"));
    // Replaces the working folder set by install(), so that the home folder itself is taken for
    // the installation.
    std::filesystem::current_path(home_);
    // Taken after the program file is added, so that the comparison at the end sees only what the
    // run changed.
    const std::string before = listing(home(""));
    std::filesystem::remove(png("uninstall_cannot_home.png"));
    // One answer is enough: the refusal comes before either confirmation.
    TBoxAnswers boxes({{1, png("uninstall_cannot_home.png")}});
    run();
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].title, u"Cannot Uninstall:");
    EXPECT_EQ(boxes.seen()[0].text.rfind(u"The installation lies in:\n   " + widen(home_.string()) +
                                             u"\nwhich is your home folder, a folder above",
                                         0),
              0u);
    EXPECT_TRUE(std::filesystem::exists(png("uninstall_cannot_home.png")));
    EXPECT_EQ(listing(home("")), before);
    // The refusal also clears the global that SetUp had set.
    EXPECT_FALSE(uninstalL);
}

} // namespace
