// The folder-entry dialog on the real widgets: what OK accepts and refuses, the converted-
// files note, Browse, and dir_exists.

#include <cerrno>
#include <cstring>

#include "platform/vcl/vcl_testing.h"
#include "setup/wizard/dir_box.h"
#include "tests/forms/dialogs_fixture.h"
#include "tests/forms/shown_texts.h"
#include "tests/support/form_control.h"
#include "tests/support/layout_check.h"
#include "tests/support/without_root_access.h"

namespace {

// The refusals appear in pConvertMsg, the same label that otherwise carries the converted-files
// note, so the tests compare its caption with these texts.
constexpr char16_t READ_ONLY[] =
    u"You should not install in this folder because it\nis read-only and so files in it cannot be updated.";
constexpr char16_t NETWORK[] = u"Don't install to a network folder";
constexpr char16_t FORM[] = u"Folder name must be a full path, starting with /";

// Two test folders stand for two volumes: home_ for a fixed disk and share_ for a network one. The
// dialog's answer to a path depends on which of them the path lies under.
class DirBox : public TDialogsTest {
protected:
    void SetUp() override {
        TDialogsTest::SetUp();
        home_ = make_test_folder("home/ann");
        share_ = make_test_folder("mnt/share");
        plat::os::TVolume c;
        c.letter = 'C';
        c.root = home_;
        c.drive_type = plat::os::DRIVE_FIXED;
        plat::os::TVolume d;
        d.letter = 'D';
        d.root = share_;
        d.fs_type = "nfs";
        d.drive_type = plat::os::DRIVE_REMOTE;
        // Replaces the volume table, so the verdict on a path comes from these two entries and not
        // from the disks of the machine running the test.
        plat::os::set_volume_table(std::vector<plat::os::TVolume>{c, d});
    }
    TpDirBox* show_box(const std::string& start) {
        // The form writes the typed text back into this string on OK, so it is a member and
        // outlives the box. Each call overwrites it, so a test checks folder_ before it opens the
        // next box.
        folder_ = u16(start).c_str();
        auto* box = create_form<TpDirBox>(nullptr, folder_);
        box->Show();
        Application->ProcessMessages();
        return box;
    }

    std::string home_;
    std::string share_;
    TString folder_;
};

TEST_F(DirBox, TheFormAsItOpens) {
    TpDirBox* box = show_box(home_);
    EXPECT_EQ(box->Caption(), u"Select a folder to install to:");
    EXPECT_EQ(box->Position(), poScreenCenter);
    EXPECT_EQ(box->ClientWidth(), 375);
    EXPECT_EQ(box->ClientHeight(), 124);
    EXPECT_EQ(control<TLabel>(box, u"Label1")->Caption(), u"Please enter the drive and folder where you want");
    EXPECT_EQ(control<TLabel>(box, u"Label2")->Caption(), u"the software to be installed: (or browse for it)");
    EXPECT_EQ(control<TEdit>(box, u"pDirectory")->Caption(), u16(home_));
    EXPECT_EQ(control<TLabel>(box, u"pConvertMsg")->Caption(), u"(Existing Files will be converted)");
    EXPECT_TRUE(control<TLabel>(box, u"pConvertMsg")->Visible()) << "an existing folder holds files to convert";
    EXPECT_TRUE(control<TButton>(box, u"pOK")->Default());
    EXPECT_EQ(control<TButton>(box, u"pCancel")->ModalResult(), mrCancel);
    EXPECT_EQ(control<TButton>(box, u"pBrowse")->Caption(), u"Browse...");
    destroy_object(box);

    // The note is decided when the form opens, from whether the starting folder exists.
    box = show_box(home_ + "/not-there");
    EXPECT_FALSE(control<TLabel>(box, u"pConvertMsg")->Visible()) << "nothing to convert in a missing folder";
    destroy_object(box);
}

TEST_F(DirBox, OkAcceptsAFullLocalPathAndRefusesTheRest) {
    // The cases mark the edges of each rule. "/" and "//" start with a slash but still get the
    // form message. "Program Files" is found in either case of letters. The top of a volume is
    // judged by its drive type: home_ is accepted and share_ is refused, just like a folder below
    // it.
    struct Case {
        std::string typed;
        const char16_t* error; // null: accepted
    } cases[] = {
        {home_ + "/Zelvane", nullptr},
        {home_, nullptr},
        {"/", FORM},
        {"//", FORM},
        {"", FORM},
        {"Zelvane/data", FORM},
        {"C:\\Zelvane", FORM},
        {home_ + "/Program Files/Crypt", READ_ONLY},
        {home_ + "/program files/Crypt", READ_ONLY},
        {share_ + "/Zelvane", NETWORK},
        {share_, NETWORK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case compares the whole list of beeps, so those of the case before must go.
        ui_->beeps.clear();
        // Opened on a missing folder so that the label starts hidden. If it shows after the click,
        // OK made it show.
        TpDirBox* box = show_box(home_ + "/not-there");
        control<TEdit>(box, u"pDirectory")->SetCaption(u16(c.typed));
        click_at(control<TButton>(box, u"pOK"));
        // This holds for refused paths as well, so a caller has to go by ModalResult and not by a
        // changed text.
        EXPECT_EQ(str(folder_), u16(c.typed)) << "the caller's text takes what was typed";
        if (!c.error) {
            EXPECT_EQ(box->ModalResult(), mrOk);
            EXPECT_TRUE(ui_->beeps.empty());
            EXPECT_FALSE(control<TLabel>(box, u"pConvertMsg")->Visible());
        } else {
            // mrNone leaves a modal form open, so the user can correct the path after reading the
            // message.
            EXPECT_EQ(box->ModalResult(), mrNone);
            EXPECT_EQ(control<TLabel>(box, u"pConvertMsg")->Caption(), c.error);
            EXPECT_TRUE(control<TLabel>(box, u"pConvertMsg")->Visible());
            EXPECT_EQ(control<TLabel>(box, u"pConvertMsg")->Font()->Color(), clRed);
            EXPECT_EQ(ui_->beeps, std::vector<unsigned>{0u});
        }
        destroy_object(box);
    }
}

TEST_F(DirBox, DirExistsOnlyForAFolderThatCanBeListed) {
    const std::string file = make_file("home/ann/notes.txt");
    const std::string locked = make_test_folder("home/ann/locked");
    EXPECT_TRUE(dir_exists(home_.c_str()));
    EXPECT_FALSE(dir_exists(file.c_str()));
    EXPECT_FALSE(dir_exists((home_ + "/missing").c_str()));
    EXPECT_FALSE(dir_exists(""));
    EXPECT_FALSE(dir_exists(nullptr));
    // Root enters any folder: as root, the check is held to the folder's mode bits as its owner is.
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    {
        TWithoutRootAccess as_owner;
        // Any other user is already bound by the mode bits, so only root has to give up its access
        // first.
        if (::geteuid() == 0) {
            ASSERT_TRUE(as_owner.Apply()) << std::strerror(errno);
        }
        EXPECT_FALSE(dir_exists(locked.c_str()));
        // Called for every user, so Restore() has to succeed even where Apply() was never called.
        // It runs before the permissions are given back.
        EXPECT_TRUE(as_owner.Restore()) << std::strerror(errno);
    }
    // With the bits back, the folder can be listed and emptied again when the test's files are
    // cleared away.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

TEST_F(DirBox, BrowseFillsTheEdit) {
    const std::string target = make_test_folder("home/ann/Apps");
    make_file("home/ann/Apps/readme.txt");
    // The steps wait for the dialog that the Browse click opens. rfind with position 0 is a test
    // for the beginning, so the title may go on after this text.
    script({[&](TDialogOnScreen& d) {
        EXPECT_EQ(d.Title().rfind(u"Select a folder to install to:", 0), 0u) << to_utf8(d.Title());
        EXPECT_TRUE(d.PicksFolders());
        d.Choose(u16(target));
    }});
    TpDirBox* box = show_box(home_);
    click_at(control<TButton>(box, u"pBrowse"));
    EXPECT_EQ(dialogs_seen, 1);
    EXPECT_EQ(control<TEdit>(box, u"pDirectory")->Caption(), u16(target));
    EXPECT_EQ(str(folder_), u16(home_)) << "only OK hands the text to the caller";

    // Cancelled: the edit keeps its text.
    script({[](TDialogOnScreen& d) { d.Cancel(); }});
    // The edit now holds the folder chosen before, not the one the form opened with, so the check
    // below tells keeping the text from going back to home_.
    click_at(control<TButton>(box, u"pBrowse"));
    EXPECT_EQ(control<TEdit>(box, u"pDirectory")->Caption(), u16(target));
    destroy_object(box);
}

TEST_F(DirBox, Screenshot) {
    use_real_metrics();
    TpDirBox* box = show_box(home_);
    // A "Program Files" path brings up the read-only refusal, whose text has two lines, so the
    // picture shows the label with a long message.
    control<TEdit>(box, u"pDirectory")->SetCaption(u"/home/ann/Program Files/Zelvane");
    click_at(control<TButton>(box, u"pOK"));
    Application->ProcessMessages();
    EXPECT_TRUE(shows(box, {u"/home/ann/Program Files/Zelvane", u"You should not install in this folder", u"OK"}));
    // The two labels are the two lines of one sentence.
    expect_finished_look(box, "dir_box_error", "dir_box_error.png", {{u"Label1", u"Label2"}});
    destroy_object(box);
}

} // namespace
