// A new program folder: the record templates, the sample key pair and the build tool that
// writes both; and the folder the build itself made beside the program.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "crypto/container/container.h"
#include "crypto/keys/stored_keys.h"
#include "foundation/sort/distribution_sort.h"
#include "records/program/sample_pair.h"
#include "tests/app/app_fixture.h"

namespace {

namespace fs = std::filesystem;

const char* const FOLDER_FILES[] = {"Zelvane.phf", "Profile.phf", "History.phf", "Ntru.bkey", "Ntru.vkey"};

std::string bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::map<std::string, std::string> folder_bytes(const fs::path& folder) {
    std::map<std::string, std::string> all;
    for (const char* name : FOLDER_FILES)
        all[name] = fs::exists(folder / name) ? bytes_of(folder / name) : "<none>";
    return all;
}

unsigned mode_of(const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// The build folder: the test program lives in its tests/ folder.
fs::path build_folder() { return fs::canonical("/proc/self/exe").parent_path().parent_path(); }

class ProgramFolderTest : public AppRecordsTest {
protected:
    void SetUp() override {
        AppRecordsTest::SetUp();
        master_pW = u"Master-pw-2026";
        prepare_sort(37500);
    }
    void TearDown() override {
        delete_sort();
        AppRecordsTest::TearDown();
    }

    // The real read of each template in the working folder, as the program does at start.
    void expect_templates_accepted() {
        ASSERT_TRUE(read_perm());
        EXPECT_EQ(zelvane_perM.ReadPerm(wpath("Zelvane.phf").c_str(), 0), 'Y');
        EXPECT_EQ(VERSE_order.Num_ele(), VERSE_ORDER_ELEMENTS);
        EXPECT_EQ(VERSE_order[1], 0);
        EXPECT_TRUE(EN_master_pw.IsEmpty());
        EXPECT_EQ(str(BACKUP_drive), u"--");
        EXPECT_EQ(BACKUP_folder.Num_ele(), 2);
        EXPECT_EQ(LAST_backup, 0);
        EXPECT_GE(ERASE_passes, 1);
        EXPECT_LE(ERASE_passes, 5);
        EXPECT_GT(IDLE_time, 0);
        EXPECT_TRUE(FILE_idle == 0 || FILE_idle < IDLE_time);
        ASSERT_TRUE(read_profile());
        EXPECT_TRUE(profile_namE.IsEmpty());
        EXPECT_EQ(profilE.NumRecs("test"), 1);

        TPhysicalFile history;
        ASSERT_TRUE(history.Open(wpath("History.phf").c_str(), 'I', nullptr));
        TString action, where, key;
        history.LinkVar(action, "ACTION", NO_SCREEN_FIELD, nullptr, nullptr);
        history.LinkVar(where, "PATH", NO_SCREEN_FIELD, nullptr, nullptr);
        history.LinkVar(key, "KEY", NO_SCREEN_FIELD, nullptr, nullptr);
        ASSERT_TRUE(history.Read(NEXT_REC));
        EXPECT_EQ(str(action).substr(0, 1), u"K");
        EXPECT_EQ(str(where), u"Ntru");
        // The sample pair's key is its name, no secret, in the clear.
        EXPECT_EQ(str(key), u"Ntru");
        EXPECT_EQ(history.NumRecs("test"), 1);
        history.Close();

        TString p(u"/home/ann/a.txt");
        TString k(u"Secret-key-1");
        EXPECT_TRUE(add_history("fS", p, k));
        EXPECT_TRUE(quiet());
    }

    // Encrypts a file to the folder's public key and decrypts it with its private key, which
    // is first enciphered under the master password as the first run does.
    void expect_pair_works(const fs::path& folder) {
        ERASE_passes = 1;
        const std::string letter = path("letter.txt");
        const std::string content(3000, 'z');
        write_bytes(letter, content + "end");
        TString item(widen(letter).c_str());
        TString key(widen((folder / "Ntru.bkey").string()).c_str());
        TString err;
        TString none;
        ASSERT_TRUE(encrypt_file(none, item, key, 'A', false, err, false, nullptr)) << to_utf8(str(err));
        EXPECT_FALSE(fs::exists(letter));
        TString vkey(widen((folder / "Ntru.vkey").string()).c_str());
        ASSERT_TRUE(encrypt_private(vkey, err)) << to_utf8(str(err));
        TString sealed(widen((folder / "Ntru_vkey.zve").string()).c_str());
        ASSERT_TRUE(decrypt_file(none, item, sealed, false, err, nullptr)) << to_utf8(str(err));
        EXPECT_EQ(bytes_of(letter), content + "end");
    }

    int run_tool(const fs::path& folder) {
        const fs::path tool = build_folder() / "tools" / "zelvane_program_folder";
        const std::string command = "'" + tool.string() + "' '" + folder.string() + "' > /dev/null";
        return std::system(command.c_str());
    }
};

} // namespace

TEST_F(ProgramFolderTest, TheTemplatesAreReadStrictlyAndAcceptAnEntry) {
    TString error;
    ASSERT_EQ(write_record_templates(tpath(""), error), 3) << to_utf8(str(error));
    expect_templates_accepted();
}

TEST_F(ProgramFolderTest, TemplatesAreWrittenOnlyWhereThereIsNone) {
    TString error;
    ASSERT_EQ(write_record_templates(tpath(""), error), 3);
    ASSERT_TRUE(read_perm());
    IDLE_time = 5;
    ASSERT_TRUE(save_zelvane_perm());
    restart();
    fs::rename(path("Zelvane.phf"), path("zelvane.PHF"));
    const auto before = folder_bytes(dir_);
    const std::string renamed = bytes_of(path("zelvane.PHF"));
    EXPECT_EQ(write_record_templates(tpath(""), error), 0);
    EXPECT_EQ(folder_bytes(dir_), before);
    EXPECT_EQ(bytes_of(path("zelvane.PHF")), renamed);
    EXPECT_FALSE(fs::exists(path("Zelvane.phf.new")));
}

// Under the common creation mask the records are still the user's alone, and one that an
// older version left readable to others is made so again by its next save.
TEST_F(ProgramFolderTest, RecordsAreTheUsersAloneFromTheirFirstByteAndHealAtTheNextSave) {
    TString error;
    const mode_t old_mask = ::umask(022);
    const int written = write_record_templates(tpath(""), error);
    ::umask(old_mask);
    ASSERT_EQ(written, 3) << to_utf8(str(error));
    for (const char* name : {"Zelvane.phf", "Profile.phf", "History.phf"})
        EXPECT_EQ(mode_of(path(name)), 0600u) << name;
    ASSERT_EQ(::chmod(path("Zelvane.phf").c_str(), 0644), 0);
    ASSERT_TRUE(read_perm());
    IDLE_time = 7;
    ASSERT_TRUE(save_zelvane_perm());
    EXPECT_EQ(mode_of(path("Zelvane.phf")), 0600u);
}

TEST_F(ProgramFolderTest, TheSettingsTemplateHoldsTheVerifierOfTheLongestMasterPassword) {
    TString error;
    ASSERT_EQ(write_record_templates(tpath(""), error), 3);
    // The verifier's salt is drawn, so several tries meet its longer forms too.
    for (int i = 0; i < 12; ++i) {
        restart();
        ASSERT_TRUE(read_perm());
        TString pw(u"Twenty-chars-pw-2026");
        ASSERT_EQ(pw.Length(), 20);
        EN_master_pw = pw;
        ASSERT_TRUE(encrypt_pw(pw));
        ASSERT_LE(EN_master_pw.Length(), MASTER_PW_WIDTH);
        ASSERT_TRUE(save_zelvane_perm());
        restart();
        ASSERT_TRUE(read_perm());
        EXPECT_TRUE(ok_master_pw(pw));
    }
    EXPECT_TRUE(quiet());
}

TEST_F(ProgramFolderTest, TheSamplePairIsFreshPrivateAndNeverReplaced) {
    fs::create_directory(path("other"));
    TString error;
    ASSERT_EQ(make_sample_pair(tpath(""), error), 'Y') << to_utf8(str(error));
    ASSERT_EQ(make_sample_pair(tpath("other"), error), 'Y') << to_utf8(str(error));
    for (const char* name : {"Ntru.bkey", "Ntru.vkey"})
        EXPECT_EQ(mode_of(path(name)), 0600u) << name;
    EXPECT_NE(bytes_of(path("Ntru.bkey")), bytes_of(path("other/Ntru.bkey")));
    EXPECT_NE(bytes_of(path("Ntru.vkey")), bytes_of(path("other/Ntru.vkey")));

    const auto before = folder_bytes(dir_);
    EXPECT_EQ(make_sample_pair(tpath(""), error), 'E');
    EXPECT_EQ(folder_bytes(dir_), before);
    fs::remove(path("other/Ntru.bkey"));
    const std::string private_key = bytes_of(path("other/Ntru.vkey"));
    EXPECT_EQ(make_sample_pair(tpath("other"), error), 'E');
    EXPECT_FALSE(fs::exists(path("other/Ntru.bkey")));
    EXPECT_EQ(bytes_of(path("other/Ntru.vkey")), private_key);

    expect_pair_works(dir_);
}

TEST_F(ProgramFolderTest, TheBuildToolFillsANewFolderAndKeepsAUsedOne) {
    const fs::path first = path("first");
    const fs::path second = path("second");
    ASSERT_EQ(run_tool(first), 0);
    ASSERT_EQ(run_tool(second), 0);
    for (const char* name : FOLDER_FILES)
        EXPECT_TRUE(fs::exists(first / name)) << name;
    EXPECT_NE(bytes_of(first / "Ntru.vkey"), bytes_of(second / "Ntru.vkey"));

    // Use the folder: settings, profile, history and the pair all change.
    fs::current_path(first);
    ASSERT_TRUE(read_perm());
    IDLE_time = 7;
    ASSERT_TRUE(save_zelvane_perm());
    ASSERT_TRUE(read_profile());
    profile_namE = u"Ann Lee";
    ASSERT_TRUE(save_profile());
    restart();
    master_pW = u"Master-pw-2026";
    TString p(u"/home/ann/a.txt");
    TString k(u"Secret-key-1");
    ASSERT_TRUE(add_history("fS", p, k));
    write_bytes((first / "Ntru.bkey").string(), "changed");
    const auto used = folder_bytes(first);
    ASSERT_EQ(run_tool(first), 0);
    EXPECT_EQ(folder_bytes(first), used);

    // The first run took the pair over under the user's name: no second sample pair.
    fs::rename(first / "Ntru.bkey", first / "Ann-Lee-1.bkey");
    fs::rename(first / "Ntru.vkey", first / "Ann-Lee-1.vkey");
    ASSERT_EQ(run_tool(first), 0);
    EXPECT_FALSE(fs::exists(first / "Ntru.bkey"));
    EXPECT_FALSE(fs::exists(first / "Ntru.vkey"));
}

TEST_F(ProgramFolderTest, TheBuildsOwnProgramFolderHoldsTemplatesAndAPair) {
    const fs::path folder = build_folder() / "app";
    for (const char* name : FOLDER_FILES)
        ASSERT_TRUE(fs::exists(folder / name)) << (folder / name) << ": the build writes it";
    for (const char* name : {"Ntru.bkey", "Ntru.vkey"})
        EXPECT_EQ(mode_of(folder / name), 0600u) << name;
    // The build's folder may be in use: the program is run on copies of its files.
    for (const char* name : FOLDER_FILES)
        fs::copy_file(folder / name, dir_ / name);
    expect_templates_accepted();
    expect_pair_works(dir_);
}
