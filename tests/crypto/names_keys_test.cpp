// Key-file names, keys stored under the master password, and the master-password verifier.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "crypto/bank/generator_bank.h"
#include "crypto/keys/key_names.h"
#include "crypto/keys/stored_keys.h"
#include "foundation/ui/program_globals.h"
#include "platform/os/file_faults.h"
#include "platform/os/user_dirs.h"
#include "platform/os/utf.h"
#include "tests/crypto/engine_fixture.h"
#include "tests/crypto/zve_support.h"

namespace {

// Checks the names given to key files and the encryption of keys and of the master password. Names
// are sought in the process's current folder, so each test moves into a temporary folder and moves
// back before that folder goes. The user's name in the global profile_namE gives the prefix, and
// the numbers read from the files present decide the next one. The password test also works
// through a global: encrypt_pw replaces the plain text in EN_master_pw with its encrypted form.
class KeyNamesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        char buf[4096];
        // If the current folder cannot be read, "/" gives TearDown a place to return to.
        old_dir_ = getcwd(buf, sizeof buf) ? buf : "/";
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
        profile_namE = u"Mary  Ann O'Neil";
    }
    void TearDown() override {
        EXPECT_EQ(chdir(old_dir_.c_str()), 0);
        EngineTest::TearDown();
    }
    TTempDir dir_;
    std::string old_dir_;
};

TEST_F(KeyNamesTest, PrefixFromTheUsersName) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"Mary  Ann O'Neil", u"Mary-Ann-ONeil-"},
        {u"12345!?", u"-"},
        {u"", u"-"},
        {u"Zo\u00eb", u"Zo\u00eb-"},
    };
    for (const auto& [name, prefix] : cases) {
        TString n(name);
        EXPECT_EQ(std::u16string(format_key_name(n)), prefix);
        EXPECT_EQ(str(key_namE), prefix);
    }
}

// The number follows the last hyphen and stands before .bkey or _vkey.zve, in either case of
// letters. A key file without a number gives 0; Mary-3, which has no key ending, gives -1.
TEST_F(KeyNamesTest, SequenceNumbers) {
    const std::pair<const char16_t*, int> cases[] = {
        {u"Mary-2.BKEY", 2}, {u"Mary-7_VKEY.ZVE", 7},     {u"Mary.bkey", 0}, {u"Mary-Ann-ONeil-12.bkey", 12},
        {u"Mary-3", -1},     {u"Mary-Ann-5_vkey.zve", 5},
    };
    for (const auto& [name, seq] : cases) {
        TString n(name);
        EXPECT_EQ(get_seq(n), seq) << to_utf8(name);
    }
}

TEST_F(KeyNamesTest, NextFreeKeyFileName) {
    TString path;
    EXPECT_EQ(get_key_name(path, "bkey"), 1);
    EXPECT_EQ(str(path), u"Mary-Ann-ONeil-1.bkey");

    // The gap at 3 and 4 is not filled: the next number is the highest plus one, here 6.
    for (const char* n : {"1", "2", "5"})
        write_text(dir_ / ("Mary-Ann-ONeil-" + std::string(n) + ".bkey"), "k");
    // Each kind has its own count: this 9 leaves the next bkey at 6 but makes the next vkey 10,
    // although the file bears the folded name of an encrypted key.
    write_text(dir_ / "Mary-Ann-ONeil-9_vkey.zve", "k");
    EXPECT_EQ(get_key_name(path, "bkey"), 6);
    EXPECT_EQ(str(path), u"Mary-Ann-ONeil-6.bkey");
    EXPECT_EQ(get_key_name(path, "vkey"), 10);
    EXPECT_EQ(str(path), u"Mary-Ann-ONeil-10.vkey");

    write_text(dir_ / "Mary-Ann-ONeil-999.bkey", "k");
    EXPECT_EQ(get_key_name(path, "bkey"), 3); // past 999: the lowest free number
    // Without an extension the .bkey files still count, so 1 and 2 are taken, and the name ends at
    // the number with no dot.
    EXPECT_EQ(get_key_name(path, ""), 3);
    EXPECT_EQ(str(path), u"Mary-Ann-ONeil-3");
}

// Numbers it could not see may be taken: no name is handed out, and the user reads why.
TEST_F(KeyNamesTest, AFolderThatCannotBeListedGivesNoName) {
    write_text(dir_ / "Mary-Ann-ONeil-1.bkey", "k");
    for (const char* ext : {"bkey", "vkey"}) {
        SCOPED_TRACE(ext);
        // Boxes pile up over both rounds, so the new one is counted from here.
        const size_t shown = ui_->boxes.size();
        plat::os::TFailingFiles faults;
        faults.fail_next_listing(EIO);
        // Starts filled, so that the empty path below proves it was cleared.
        TString path(u"left");
        EXPECT_EQ(get_key_name(path, ext), -1);
        EXPECT_TRUE(path.IsEmpty());
        ASSERT_EQ(ui_->boxes.size(), shown + 1);
        EXPECT_EQ(ui_->boxes.back().text, u"Cannot choose a name for the new key: the keys could not be listed.\n"
                                          u"   cannot list " +
                                              plat::os::from_utf8(plat::os::current_folder()) + u": " +
                                              plat::os::from_utf8(std::strerror(EIO)));
    }
    // With the fault gone the same folder gives 2, the number after the existing 1: the failure
    // left nothing behind.
    TString path;
    EXPECT_EQ(get_key_name(path, "bkey"), 2);
}

TEST_F(KeyNamesTest, StoredKeysRoundTripAndAreFrozen) {
    TString master(u"Master-Pass9!");
    for (bool salt : {false, true}) {
        TString text(u"file-key_#123456789");
        ASSERT_TRUE(encrypt_key(text, master, salt));
        EXPECT_NE(str(text), u"file-key_#123456789");
        // The key has 19 characters. Unsalted text keeps that length; salt adds one to four,
        // giving 20 to 23.
        EXPECT_GE(text.Length(), 19 + (salt ? 1 : 0));
        EXPECT_LE(text.Length(), 19 + (salt ? 4 : 0));
        ASSERT_TRUE(decrypt_key(text, master, salt));
        EXPECT_EQ(str(text), u"file-key_#123456789");
    }
    // The history keeps keys in this form: the same key and master password must always
    // give the same text (the salt comes from the keyed bank).
    for (bool salt : {false, true}) {
        TString frozen(u"file-key_#123456789");
        ASSERT_TRUE(encrypt_key(frozen, master, salt));
        EXPECT_EQ(str(frozen), salt ? u"wRoW;<w<wx`sU17cd@Y^" : u"y@y8djRXz\"`/SP/vOBx");
    }
    TString text(u"unchanged");
    // These are tried as the master password, not as the text: a blank, a tab or nothing at all is
    // refused, and the text stays as it was.
    for (const char16_t* bad : {u"has blank", u"", u"tab\there"}) {
        TString key(bad);
        EXPECT_FALSE(encrypt_key(text, key, true));
        EXPECT_FALSE(decrypt_key(text, key, true));
        EXPECT_EQ(str(text), u"unchanged");
    }
}

TEST_F(KeyNamesTest, VerifierAcceptsThePasswordWithAndWithoutSalt) {
    TString pw(u"Correct9Horse");
    bool saw_plain = false, saw_salted = false;
    // Whether salt is added varies from call to call, so rounds go on until both forms were seen,
    // 60 at most; the checks after the loop fail if one never came.
    for (int round = 0; round < 60 && !(saw_plain && saw_salted); ++round) {
        // Stir the bank so that the salt decision varies between rounds.
        for (int i = 0; i <= round; ++i)
            (void)random(0, 1000);
        // Reset each round, since encrypt_pw works on this global in place and would otherwise
        // encrypt the last round's result again.
        EN_master_pw = pw;
        ASSERT_TRUE(encrypt_pw(pw));
        EXPECT_NE(str(EN_master_pw), str(pw));
        // The added length is the only sign of salt here: 0 means none, 1 to 4 means salted.
        const int extra = EN_master_pw.Length() - pw.Length();
        ASSERT_GE(extra, 0);
        ASSERT_LE(extra, 4);
        (extra == 0 ? saw_plain : saw_salted) = true;
        EXPECT_TRUE(ok_master_pw(pw));
        // One wrong password has the right length and a different last letter, the other lacks
        // that letter.
        TString wrong(u"Correct9Horsf");
        EXPECT_FALSE(ok_master_pw(wrong));
        TString shorter(u"Correct9Hors");
        EXPECT_FALSE(ok_master_pw(shorter));
    }
    EXPECT_TRUE(saw_plain);
    EXPECT_TRUE(saw_salted);
    TString blank(u"not valid");
    EXPECT_FALSE(ok_master_pw(blank));
    // The global outlives the test, so it is emptied for whatever runs next in this process.
    EN_master_pw = u"";
}

} // namespace
