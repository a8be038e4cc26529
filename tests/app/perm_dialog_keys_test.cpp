// The key work behind the settings dialog: the sample pair made the user's, key files
// renamed with the name, and private and history keys moved to a new master password.

#include <cerrno>
#include <cstring>
#include <map>

#include "app/main/later_steps.h"
#include "crypto/container/container.h"
#include "crypto/keys/stored_keys.h"
#include "platform/os/file_faults.h"
#include "platform/os/user_dirs.h"
#include "platform/os/utf.h"
#include "platform/vcl/vcl_testing.h"
#include "records/physical_file.h"
#include "records/program/history.h"
#include "records/program/sample_pair.h"
#include "tests/app/perm_dialog_fixture.h"
#include "tests/support/form_control.h"

namespace {

// Neither the old nor the new master password, for a key that the change cannot open.
constexpr char16_t OTHER_PW[] = u"Qq3#hJ9$dW-other";

// Every test begins with OLD_PW in force and a login that succeeds without a window. Tests that
// need a failure replace run_login or rewrite_private_key after SetUp.
class TPermKeysTest : public TPermTest {
protected:
    void SetUp() override {
        TPermTest::SetUp();
        // Plain marker text, so a test can tell which verifier ended up in the settings file.
        EN_master_pw = u"verifier-old";
        run_login = new_password_login;
    }
    // Takes the place of the password window and does what an accepted one does: it sets the
    // password and its verifier together and returns true. The mode must be 'P', the one the
    // dialog passes when the password is to be changed.
    static bool new_password_login(TForm*, char mode, HWND&) {
        EXPECT_EQ(mode, 'P');
        master_pW = NEW_PW;
        EN_master_pw = u"verifier-new";
        return true;
    }

    // A private-key container "<base>_vkey.zve" under the password.
    void make_private(const std::string& base, const char16_t* password) {
        write(base + ".vkey", "private key " + base);
        const TString keep(master_pW);
        // encrypt_private takes no password argument and uses the global one, so the global is
        // swapped for the call and put back afterwards.
        master_pW = password;
        TString path(widen(base + ".vkey").c_str()), err;
        ASSERT_TRUE(encrypt_private(path, err)) << to_utf8(str(err));
        master_pW = keep;
        ASSERT_TRUE(exists(base + "_vkey.zve"));
    }
    // Any failure counts as not opening, a missing container as well as a wrong password; the
    // error text is dropped.
    bool opens(const std::string& container, const char16_t* password) {
        TString path(widen(container).c_str()), key(password), none, err;
        return decrypt_file(none, path, key, true, err, nullptr);
    }
    // The enciphered keys of the history, deciphered with the password ("" for one refused).
    std::vector<std::u16string> history_keys(const char16_t* password) {
        std::vector<std::u16string> keys;
        TPhysicalFile f;
        // A history that cannot be opened gives an empty list, which differs from a list of
        // refused keys.
        if (!f.Open(u"History.phf", 'I', nullptr))
            return keys;
        TString action, where, key;
        // The variables must be linked before the first Read, because each Read fills them with
        // the fields of the next record.
        f.LinkVar(action, "ACTION", NO_SCREEN_FIELD, nullptr, nullptr);
        f.LinkVar(where, "PATH", NO_SCREEN_FIELD, nullptr, nullptr);
        f.LinkVar(key, "KEY", NO_SCREEN_FIELD, nullptr, nullptr);
        while (f.Read(NEXT_REC)) {
            // Records whose key is not enciphered are skipped, so positions in the result count
            // enciphered records only.
            if (!history_key_enciphered(action.Chr_ptr('8'), where))
                continue;
            TString pw(password);
            // A refused key still takes a place in the list, so its length tells how many
            // enciphered records there are whatever the password.
            keys.push_back(decrypt_key(key, pw, true) ? str(key) : u"");
        }
        f.Close();
        return keys;
    }
    // The key is stored under the master password in force, which is OLD_PW unless a test has
    // already changed it.
    void add_secret(const char* file, const char16_t* secret) {
        TString path(widen(file).c_str()), key(secret);
        ASSERT_TRUE(add_history("fS", path, key));
    }
    // Whole contents by file name, limited to the files a password change rewrites. Comparing two
    // snapshots shows changed bytes as well as files that were added or lost.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".zve") || name == "History.phf") {
                std::ifstream in(entry.path(), std::ios::binary);
                files[name] = std::string(std::istreambuf_iterator<char>(in), {});
            }
        }
        return files;
    }
    // Three keys and two history secrets under the old password.
    void three_keys(const char16_t* second_password = OLD_PW) {
        make_private("John-Smith-1", OLD_PW);
        make_private("John-Smith-2", second_password);
        make_private("John-Smith-3", OLD_PW);
        add_secret("/docs/a.txt", u"secret-a");
        add_secret("/docs/b.txt", u"secret-b");
    }

    // Used in place of the real rewrite. Names containing "-2_" fail with a message and leave the
    // container untouched; the others go to the real function, so a run is partly successful.
    static bool fails_on_second(TString& container, TString& previous, TString& err) {
        if (container.Contains(u"-2_"))
            return err = u"disk full", false;
        return rewrite_private_key_file(container, previous, err);
    }
};

// Each key must open with the new password and no longer with the old one; the first check alone
// would pass if a container somehow answered to both.
TEST_F(TPermKeysTest, NewMasterPasswordMovesEveryKeyToIt) {
    three_keys();
    TPermDialog* d = show_dialog();
    d->pMasterPwClick(control<TButton>(d, u"pMasterPw"));
    for (const char* key : {"John-Smith-1_vkey.zve", "John-Smith-2_vkey.zve", "John-Smith-3_vkey.zve"}) {
        EXPECT_TRUE(opens(key, NEW_PW)) << key;
        EXPECT_FALSE(opens(key, OLD_PW)) << key;
    }
    EXPECT_EQ(history_keys(NEW_PW), (std::vector<std::u16string>{u"secret-a", u"secret-b"}));
    EXPECT_NE(history_keys(OLD_PW), (std::vector<std::u16string>{u"secret-a", u"secret-b"}));
    EXPECT_TRUE(ui_->any_text_contains(u"3 private keys were re-encrypted with the new master password")) << shown();
    // The copy of the history kept during the change must be gone once the change has succeeded.
    EXPECT_FALSE(exists("History.phf.prev"));
    // Closes the settings file, clears the variables and reads them again, so the check below sees
    // what was saved rather than what is still in memory.
    zelvane_perM.file.Close();
    reset_settings_vars();
    ASSERT_TRUE(read_perm());
    EXPECT_EQ(str(EN_master_pw), u"verifier-new");
}

TEST_F(TPermKeysTest, AKeyThePreviousPasswordCannotOpenLeavesEverythingAsItWas) {
    three_keys(OTHER_PW);
    const auto before = snapshot();
    // Answers No to the "Continue ?" question raised by the key that does not open.
    ui_->answers = {mb::IDNO};
    TPermDialog* d = show_dialog();
    d->pMasterPwClick(control<TButton>(d, u"pMasterPw"));
    EXPECT_EQ(snapshot(), before);
    // The login had already put NEW_PW in force, so finding OLD_PW here shows that the dialog took
    // it back.
    EXPECT_EQ(str(master_pW), std::u16string(OLD_PW));
    EXPECT_TRUE(ui_->any_text_contains(u"Cannot decrypt file:\n  John-Smith-2_vkey.zve\n\nContinue ?\n")) << shown();
    EXPECT_TRUE(ui_->any_text_contains(
        u"The master password was not changed:\n   John-Smith-2_vkey.zve\ncannot be decrypted with the current one."))
        << shown();
    zelvane_perM.file.Close();
    reset_settings_vars();
    ASSERT_TRUE(read_perm());
    EXPECT_EQ(str(EN_master_pw), u"verifier-old");
}

// A key the listing did not show would stay under the previous password once it is forgotten:
// nothing changes, and the user reads why.
TEST_F(TPermKeysTest, AFolderThatCannotBeListedLeavesEverythingAsItWas) {
    three_keys();
    const auto before = snapshot();
    // Shown before the fault is set up, so that a listing made by the dialog's own start cannot
    // use it up.
    TPermDialog* d = show_dialog();
    {
        plat::os::TFailingFiles faults;
        // Fails one listing only, and only of the current folder, with an I/O error whose system
        // text must reach the user.
        faults.fail_next_listing(EIO, plat::os::current_folder());
        const TRealBoxes real_boxes;
        // Answers the one expected box with 1 and saves a picture of it. The block ends the fault
        // and these boxes before the state is checked.
        TBoxAnswers boxes({{1, (build_folder / "master_password_keys_unreadable.png").string()}});
        d->pMasterPwClick(control<TButton>(d, u"pMasterPw"));
        ASSERT_EQ(boxes.seen().size(), 1u);
        EXPECT_EQ(boxes.seen()[0].text, u"The master password was not changed:\n   the private keys could not be "
                                        u"listed.\n   cannot list " +
                                            plat::os::from_utf8(plat::os::current_folder()) + u": " +
                                            plat::os::from_utf8(std::strerror(EIO)));
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(str(master_pW), std::u16string(OLD_PW));
    zelvane_perM.file.Close();
    reset_settings_vars();
    ASSERT_TRUE(read_perm());
    EXPECT_EQ(str(EN_master_pw), u"verifier-old");
}

TEST_F(TPermKeysTest, AFailedRewriteNamesTheKeysStillUnderThePreviousPassword) {
    three_keys();
    // Set before the click, since the dialog calls the rewrite through this variable for each
    // container.
    rewrite_private_key = fails_on_second;
    TPermDialog* d = show_dialog();
    d->pMasterPwClick(control<TButton>(d, u"pMasterPw"));
    EXPECT_TRUE(
        ui_->any_text_contains(u"These keys are still under the previous master password:\n   John-Smith-2_vkey.zve"))
        << shown();
    // The failure of the second key does not end the work: the third is moved as well, and the new
    // password stays in force. That is why the report has to name the key left behind.
    EXPECT_TRUE(opens("John-Smith-1_vkey.zve", NEW_PW));
    EXPECT_TRUE(opens("John-Smith-2_vkey.zve", OLD_PW));
    EXPECT_TRUE(opens("John-Smith-3_vkey.zve", NEW_PW));
}

TEST_F(TPermKeysTest, ACancelledNewPasswordKeepsThePreviousOne) {
    // Changes the password and then reports a cancel, so the test passes only if the dialog itself
    // restores the earlier password.
    run_login = [](TForm*, char, HWND&) {
        master_pW = NEW_PW;
        return false;
    };
    make_private("John-Smith-1", OLD_PW);
    TPermDialog* d = show_dialog();
    d->pMasterPwClick(control<TButton>(d, u"pMasterPw"));
    EXPECT_EQ(str(master_pW), std::u16string(OLD_PW));
    EXPECT_EQ(str(EN_master_pw), u"verifier-old");
    // No key may be rewritten before the login has succeeded; otherwise this one would no longer
    // open with the old password.
    EXPECT_TRUE(opens("John-Smith-1_vkey.zve", OLD_PW));
    EXPECT_TRUE(ui_->boxes.empty()) << shown();
}

TEST_F(TPermKeysTest, TheSamplePairBecomesTheUsersOnTheFirstSave) {
    struct TCase {
        bool earlier_key;
        const char16_t* report;
    };
    const TCase cases[] = {
        {false, u"Your public/private key pair has been setup\nand consists of two files:\na public key:\n  "
                u"John-Smith-1.bkey\nand an encrypted private key:\n  John-Smith-1_vkey.zve"},
        {true, u"Another public/private key pair has been setup\nand consists of two files:\na public key:\n  "
               u"John-Smith-2.bkey\nand an encrypted private key:\n  John-Smith-1_vkey.zve"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.earlier_key);
        // Clears what the case before left, since a leftover file would change the next free
        // number.
        for (const char* name : {"John-Smith-1.bkey", "John-Smith-2.bkey", "John-Smith-1_vkey.zve"})
            std::filesystem::remove(folder / name);
        if (c.earlier_key)
            write("John-Smith-1.bkey");
        TString err;
        ASSERT_EQ(make_sample_pair(TString(folder.c_str()), err), 'Y') << to_utf8(str(err));
        ui_->boxes.clear();
        // The name is still unset in a first run; the one typed below is what the key files are
        // named after.
        profile_namE = u"";
        TPermDialog* d = show_dialog(true, true);
        control<TEdit>(d, u"pName")->SetCaption(u"John Smith");
        d->pOkClick(control<TButton>(d, u"pOk"));
        EXPECT_EQ(d->ModalResult(), mrOk);
        EXPECT_FALSE(exists("Ntru.bkey"));
        EXPECT_FALSE(exists("Ntru.vkey"));
        // The private half is sealed with the master password in force, which is OLD_PW here.
        EXPECT_TRUE(opens("John-Smith-1_vkey.zve", OLD_PW));
        EXPECT_TRUE(ui_->any_text_contains(c.report)) << shown();
        destroy_object(d);
    }
}

// The first run's balloon asks for the name; once the name is given, the report of the key
// pair the dialog sets up stands over a dialog that no longer asks.
TEST_F(TPermKeysTest, TheKeyPairReportOfTheFirstRunStandsOverNoBalloon) {
    TString err;
    ASSERT_EQ(make_sample_pair(TString(folder.c_str()), err), 'Y') << to_utf8(str(err));
    ui_->boxes.clear();
    profile_namE = u"";
    TPermDialog* d = show_dialog(true, true);
    // Without a balloon at the start, the check that none is left under the report would prove
    // nothing.
    ASSERT_FALSE(balloon(d).empty());
    control<TEdit>(d, u"pName")->SetCaption(u"John Smith");
    std::vector<bool> balloon_under;
    // Notes for each box, at the moment it appears, whether the balloon is still up. Looking after
    // pOkClick would be too late to tell.
    ui_->on_box = [&](const TShownBox&) { balloon_under.push_back(d->BalloonShown()); };
    d->pOkClick(control<TButton>(d, u"pOk"));
    // The handler refers to locals of this test, so it is taken off before they go.
    ui_->on_box = nullptr;
    EXPECT_TRUE(ui_->any_text_contains(u"public/private key pair has been setup")) << shown();
    // Expects one false for each box shown; a single balloon still up under any of them makes the
    // lists differ.
    EXPECT_EQ(balloon_under, std::vector<bool>(ui_->boxes.size(), false)) << shown();
    destroy_object(d);
}

// A later start of a user who still has the sample pair: the start timer gives it the
// user's key names through a dialog that never shows.
TEST_F(TPermKeysTest, TheStartTimersSampleStepTakesOverThePairUnseen) {
    TString err;
    ASSERT_EQ(make_sample_pair(TString(folder.c_str()), err), 'Y') << to_utf8(str(err));
    ui_->boxes.clear();
    int windows = 0;
    {
        // Counts windows shown while it lives, so the block encloses the update step and nothing
        // else.
        TWindowShowCounter shows;
        run_sample_key_update(nullptr);
        windows = shows.count();
    }
    EXPECT_EQ(windows, 0);
    EXPECT_FALSE(exists("Ntru.bkey"));
    EXPECT_FALSE(exists("Ntru.vkey"));
    EXPECT_TRUE(exists("John-Smith-1.bkey"));
    EXPECT_TRUE(opens("John-Smith-1_vkey.zve", OLD_PW));
    EXPECT_TRUE(ui_->any_text_contains(u"John-Smith-1_vkey.zve")) << shown();
    // The dialog that did the work must also be gone, not merely hidden.
    for (TForm* f : TForm::Forms())
        EXPECT_NE(f->ClassName(), u"TPermDialog");
}

TEST_F(TPermKeysTest, MissingSampleFilesAreNamed) {
    struct TCase {
        bool public_there;
        const char16_t* report;
    };
    const TCase cases[] = {{false, u"These files are missing:\n   Ntru.bkey\n   Ntru.vkey\n"},
                           {true, u"This file is missing:\n   Ntru.vkey\n"}};
    for (const TCase& c : cases) {
        // The second case expects this file to be made, so one left from earlier must not satisfy
        // the check.
        std::filesystem::remove(folder / "John-Smith-1.bkey");
        if (c.public_there)
            write("Ntru.bkey");
        ui_->boxes.clear();
        TPermDialog* d = show_dialog(false, true);
        // Called directly, so the report is tested without a save or a change of name.
        d->UpdateKeys();
        EXPECT_TRUE(ui_->any_text_contains(c.report)) << shown();
        // The public key is taken over by itself when it is there, even though its private half is
        // reported missing.
        EXPECT_EQ(exists("John-Smith-1.bkey"), c.public_there);
        destroy_object(d);
    }
}

TEST_F(TPermKeysTest, ANewNameRenamesTheKeyFiles) {
    struct TCase {
        const char16_t* new_name;
        std::vector<std::string> files, after;
        const char16_t* report; // "" for none
    };
    const TCase cases[] = {
        {u"john smith", {"John-Smith-1.bkey"}, {"John-Smith-1.bkey"}, u""},
        {u"Jane Doe", {}, {}, u"0 keys have been renamed from:\n   John-Smith-... to: Jane-Doe-..."},
        {u"Jane Doe",
         {"John-Smith-1.bkey", "John-Smith-1_vkey.zve", "Other-1.bkey"},
         {"Jane-Doe-1.bkey", "Jane-Doe-1_vkey.zve", "Other-1.bkey"},
         u"2 keys have been renamed from:\n   John-Smith-... to: Jane-Doe-..."},
        {u"Jane Doe",
         {"John-Smith-1.bkey", "John-Smith-2.bkey", "Jane-Doe-2.bkey"},
         {"Jane-Doe-1.bkey", "John-Smith-2.bkey", "Jane-Doe-2.bkey"},
         u"Only renamed 1/2 keys from:\n   John-Smith-... to: Jane-Doe-..."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(to_utf8(c.report));
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".bkey" || entry.path().extension() == ".zve")
                std::filesystem::remove(entry.path());
        for (const std::string& name : c.files)
            write(name);
        ui_->boxes.clear();
        // Each case renames from John Smith, whatever name the case before has saved.
        profile_namE = u"John Smith";
        TPermDialog* d = show_dialog();
        control<TEdit>(d, u"pName")->SetCaption(c.new_name);
        d->pOkClick(control<TButton>(d, u"pOk"));
        EXPECT_EQ(d->ModalResult(), mrOk);
        for (const std::string& name : c.after)
            EXPECT_TRUE(exists(name)) << name;
        // A case without a report allows no box at all, so an unexpected question or error fails
        // it too.
        if (c.report[0])
            EXPECT_TRUE(ui_->any_text_contains(c.report)) << shown();
        else
            EXPECT_TRUE(ui_->boxes.empty()) << shown();
        destroy_object(d);
    }
}

} // namespace
