// The encrypt dialog on its real widgets with a folder that holds what cannot be encrypted:
// the question comes before anything is written, and the result, the history entry and the
// extra copy follow the container, telling what stayed in the original folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "app/encrypt/left_out.h"
#include "foundation/diag/messages.h"
#include "foundation/ui/program_globals.h"
#include "records/program/settings_record.h"
#include "records/program/settings_vars.h"
#include "tests/app/dialog_peers.h"
#include "tests/app/encrypt_fixture.h"

namespace {

namespace fs = std::filesystem;

class TEncryptLeftOutTest : public TEncryptTest {
protected:
    // A folder with a file, a link and a FIFO, for a run with the erase box ticked.
    std::string make_folder() {
        write_file("docs/a.txt", CONTENT_TEXT);
        fs::create_symlink("a.txt", folder / "docs/shortcut");
        EXPECT_EQ(::mkfifo((folder / "docs/pipe").c_str(), 0600), 0);
        ENCRYPT_type = 'S';
        RANDOM_dir_name = false;
        fs::create_directories(folder / "extra");
        EXTRA_folder = (folder / "extra").u16string().c_str();
        EXPECT_TRUE(save_zelvane_perm()); // the dialog reads the settings again
        return (folder / "docs").string();
    }
    // The user ticks the erase in each dialog: it is never carried over from the last one.
    static void tick_erase(TEncryptDialog* d) { control<TCheckBox>(d, u"pEraseOriginal")->SetChecked(true); }
    TEncryptDialog* press(const std::string& item) {
        TEncryptDialog* d = open('F', item);
        tick_erase(d);
        type_key(d, SECRET);
        ui_->boxes.clear();
        press_ok(d);
        return d;
    }
};

TEST_F(TEncryptLeftOutTest, NoToTheQuestionEncryptsAndErasesNothing) {
    const std::string item = make_folder();
    const size_t entries = history().size();
    ui_->answers.push_back(mb::IDNO);
    TEncryptDialog* d = press(item);
    ASSERT_FALSE(ui_->boxes.empty());
    const std::u16string& asked = ui_->boxes[0].text;
    EXPECT_EQ(ui_->boxes[0].title, u"Not Everything Can Be Encrypted:");
    EXPECT_EQ(ui_->boxes[0].type & 0xF, mb::YESNO);
    for (const char16_t* part : {u"   shortcut (link)\n", u"   pipe (FIFO)\n", u"they stay in the original folder",
                                 u"Encrypt the folder without them?"})
        EXPECT_NE(asked.find(part), std::u16string::npos) << to_utf8(asked);
    EXPECT_EQ(d->ModalResult(), mrNone);
    EXPECT_EQ(balloon(d), String());
    EXPECT_FALSE(fs::exists(folder / "docs.zve"));
    EXPECT_EQ(read_file(folder / "docs/a.txt"), CONTENT_TEXT);
    EXPECT_EQ(history().size(), entries);
    EXPECT_TRUE(fs::is_empty(folder / "extra"));
    destroy_object(d);
}

TEST_F(TEncryptLeftOutTest, YesEncryptsWhatCanBeAndTellsWhatStayed) {
    const std::string item = make_folder();
    const size_t entries = history().size();
    ui_->answers.push_back(mb::IDYES);
    TEncryptDialog* d = press(item);
    ASSERT_EQ(d->ModalResult(), mrOk) << to_utf8(balloon(d)) << shown();
    ASSERT_GE(ui_->boxes.size(), 2u) << shown();
    const std::u16string& result = ui_->boxes[1].text;
    for (const char16_t* part : {u"has been encrypted to:", u"except for what the encrypted folder does not hold",
                                 u"   shortcut (link)\n", u"   pipe (FIFO)\n"})
        EXPECT_NE(result.find(part), std::u16string::npos) << to_utf8(result);
    EXPECT_EQ(result.find(u"\nand the original one was securely erased.\n"), std::u16string::npos);
    // Only what the container holds went.
    EXPECT_FALSE(fs::exists(folder / "docs/a.txt"));
    EXPECT_TRUE(fs::is_symlink(folder / "docs/shortcut"));
    EXPECT_TRUE(fs::is_fifo(folder / "docs/pipe"));
    EXPECT_EQ(history().size(), entries + 1);
    EXPECT_EQ(history().back().action, u"FS");
    EXPECT_TRUE(fs::exists(folder / "extra/docs.zve"));
    const std::string back = decrypt(str(TDialogPeer::from_path(*d)), SECRET);
    EXPECT_EQ(read_file(fs::path(back) / "a.txt"), CONTENT_TEXT);
    destroy_object(d);
}

// A read-only file cannot be erased: the container still stands, and the result says so.
TEST_F(TEncryptLeftOutTest, AnOriginalThatCannotBeErasedStaysAndTheResultSaysSo) {
    const std::string file = write_file("read-only.txt", CONTENT_TEXT);
    ASSERT_EQ(::chmod(file.c_str(), 0400), 0);
    ENCRYPT_type = 'S';
    RANDOM_fname = false;
    ASSERT_TRUE(save_zelvane_perm());
    const size_t entries = history().size();
    TEncryptDialog* d = open('f', file);
    tick_erase(d);
    type_key(d, SECRET);
    ui_->boxes.clear();
    press_ok(d);
    ASSERT_EQ(d->ModalResult(), mrOk) << to_utf8(balloon(d)) << shown();
    // The erase itself has reported why, first; then comes the result.
    ASSERT_FALSE(ui_->boxes.empty());
    EXPECT_TRUE(std::any_of(ui_->boxes.begin(), ui_->boxes.end(), [](const TShownBox& b) {
        return b.text.find(u"has been encrypted to:") != std::u16string::npos &&
               b.text.find(u"\nbut the original one could not be erased: it stays where it was.") !=
                   std::u16string::npos;
    })) << shown();
    EXPECT_EQ(read_file(file), CONTENT_TEXT);
    EXPECT_EQ(history().size(), entries + 1);
    EXPECT_EQ(read_file(decrypt(str(TDialogPeer::from_path(*d)), SECRET)), CONTENT_TEXT);
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    destroy_object(d);
}

// A folder whose entries can all be encrypted asks nothing.
TEST_F(TEncryptLeftOutTest, AFolderOfFilesIsNotAskedAbout) {
    write_file("plain/a.txt", CONTENT_TEXT);
    write_file("plain/b\\c.txt", CONTENT_TEXT);
    ENCRYPT_type = 'S';
    ASSERT_TRUE(save_zelvane_perm());
    TEncryptDialog* d = press((folder / "plain").string());
    ASSERT_EQ(d->ModalResult(), mrOk) << to_utf8(balloon(d)) << shown();
    ASSERT_FALSE(ui_->boxes.empty());
    EXPECT_NE(ui_->boxes[0].text.find(u"\nand the original one was securely erased."), std::u16string::npos);
    EXPECT_FALSE(fs::exists(folder / "plain"));
    destroy_object(d);
}

} // namespace

namespace {

// A long list is cut to the first lines and says how many more there are.
TEST(LeftOutLines, ALongListIsCutAndCounted) {
    struct TCase {
        int lines;
        int most;
        std::u16string tail; // how the shown text ends
    };
    const TCase cases[] = {{1, 12, u"   e0 (link)\n"}, {12, 12, u"   e11 (link)\n"}, {14, 12, u"   ... and 2 more\n"}};
    for (const TCase& c : cases) {
        TString lines;
        for (int i = 0; i < c.lines; ++i)
            lines << u"   e" << i << u" (link)\n";
        const std::u16string shown = str(shown_lines(lines, c.most));
        ASSERT_GE(shown.size(), c.tail.size()) << c.lines;
        EXPECT_EQ(shown.substr(shown.size() - c.tail.size()), c.tail) << c.lines;
        EXPECT_EQ(std::count(shown.begin(), shown.end(), u'\n'), std::min(c.lines, c.most + 1)) << c.lines;
    }
}

} // namespace

namespace {

// A file that has another name (a hard link) loses only the name that was moved: the result
// says so in plain words, and the other name keeps every byte.
TEST_F(TEncryptLeftOutTest, AFileWithAnotherNameIsToldAsSuch) {
    struct TCase {
        const char* what;
        char kind;
        const char* moved;  // below the folder: what is encrypted
        const char* inside; // the second name of a file outside, below the folder
        std::vector<std::u16string> told;
    };
    const TCase cases[] = {
        {"a single file",
         'f',
         "twice.txt",
         "twice.txt",
         {u"\nand the original's name was removed, but not its contents: the file has another name (a hard link), "
          u"which still holds them."}},
        {"a folder holding a name of a file outside it",
         'F',
         "held",
         "held/sub/inside.txt",
         {u"\nand the original one was securely erased, except for the contents of the files that have another "
          u"name as well:\n",
          u"   sub/inside.txt (only this name was removed: its contents stay under another name of the same file)\n"}},
    };
    ENCRYPT_type = 'S';
    RANDOM_fname = false;
    RANDOM_dir_name = false;
    ASSERT_TRUE(save_zelvane_perm());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string other = write_file(std::string("other-") + c.moved, CONTENT_TEXT);
        fs::create_directories((folder / c.inside).parent_path());
        fs::create_hard_link(other, folder / c.inside);
        if (c.kind == 'F')
            write_file(std::string(c.moved) + "/own.txt", CONTENT_TEXT);
        const fs::path moved = folder / c.moved;
        TEncryptDialog* d = open(c.kind, moved.string());
        tick_erase(d);
        type_key(d, SECRET);
        ui_->boxes.clear();
        press_ok(d);
        ASSERT_EQ(d->ModalResult(), mrOk) << to_utf8(balloon(d)) << shown();
        ASSERT_FALSE(ui_->boxes.empty());
        const std::u16string& result = ui_->boxes[0].text;
        for (const std::u16string& part : c.told)
            EXPECT_NE(result.find(part), std::u16string::npos) << to_utf8(result);
        EXPECT_EQ(result.find(u"could not be erased"), std::u16string::npos) << to_utf8(result);
        EXPECT_EQ(read_file(other), CONTENT_TEXT);
        EXPECT_FALSE(fs::exists(moved));
        destroy_object(d);
    }
}

} // namespace
