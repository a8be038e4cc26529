// The user's files stay the user's: modes of what the layer writes under an open creation
// mask, the repair of a looser mode, links that someone else may have planted, and the
// process's own protection of the secrets it holds.
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/os/append_file.h"
#include "platform/os/atomic_file.h"
#include "platform/os/file.h"
#include "platform/os/file_ops.h"
#include "platform/os/secrets.h"
#include "tests/platform/os/temp_folder.h"

using namespace plat::os;

namespace {

unsigned mode_of(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
}

bool is_link(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Under the common mask 022, which leaves new files readable by everyone unless the layer
// says otherwise; the test's own mask comes back afterwards.
class PrivateFiles : public ::testing::Test {
protected:
    void SetUp() override { old_mask_ = ::umask(022); }
    void TearDown() override { ::umask(old_mask_); }
    TTempFolder tmp;

private:
    mode_t old_mask_ = 0;
};

struct TModeCase {
    const char* name;
    unsigned mode; // of a new file under the mask 022
};

const TModeCase MODE_CASES[] = {
    {"Zelvane.phf", 0600},    {"History.PHF", 0600},        {"Anna.bkey", 0600},  {"Anna.vkey", 0600},
    {"Anna_vkey.zve", 0600},  {"Debug.txt", 0600},          {"Files.txt", 0600},  {"too_long.txt", 0600},
    {"too_long12.txt", 0600}, {"too_long_story.txt", 0644}, {"letter.txt", 0644}, {"photo.zve", 0644},
};

TEST_F(PrivateFiles, NewFilesAreTheUsersAloneByTheirFinalName) {
    ASSERT_EQ(::mkdir((tmp / "opened").c_str(), 0700), 0);
    for (const TModeCase& c : MODE_CASES) {
        ASSERT_TRUE(atomic_write(tmp / c.name, "x")) << c.name;
        EXPECT_EQ(mode_of(tmp / c.name), c.mode) << c.name << " written whole";
        const std::string opened = tmp / (std::string("opened/") + c.name);
        TFile f;
        ASSERT_TRUE(f.open(opened, "wb")) << c.name;
        ASSERT_TRUE(f.close());
        EXPECT_EQ(mode_of(opened), c.mode) << c.name << " opened for writing";
    }
    // A record made under a work name is private from its first byte.
    ASSERT_TRUE(make_private_file(tmp / "Zelvane.phf.new"));
    EXPECT_EQ(mode_of(tmp / "Zelvane.phf.new"), 0600u);
    EXPECT_EQ(make_private_file(tmp / "Zelvane.phf.new").code, ERROR_ALREADY_EXISTS);
}

TEST_F(PrivateFiles, ALooserModeOfAPrivateFileIsRepairedAtItsNextSave) {
    const std::string whole = tmp / "Zelvane.phf", in_place = tmp / "History.phf", plain = tmp / "letter.txt";
    for (const std::string& path : {whole, in_place, plain}) {
        write_all(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    }
    ASSERT_TRUE(atomic_write(whole, "new"));
    EXPECT_EQ(read_all(whole), "new");
    EXPECT_EQ(mode_of(whole), 0600u);
    // Records are also rewritten in place.
    TFile f;
    ASSERT_TRUE(f.open(in_place, "r+b"));
    ASSERT_TRUE(f.close());
    EXPECT_EQ(mode_of(in_place), 0600u);
    // Reading alone changes nothing, and a file of no secret keeps what the user gave it.
    ASSERT_EQ(::chmod(in_place.c_str(), 0644), 0);
    ASSERT_TRUE(f.open(in_place, "rb"));
    ASSERT_TRUE(f.close());
    EXPECT_EQ(mode_of(in_place), 0644u);
    ASSERT_TRUE(atomic_write(plain, "new"));
    EXPECT_EQ(mode_of(plain), 0644u);
    // A copy of a record, or a record moved over another, is private whatever the original was.
    ASSERT_TRUE(copy_to_new_file(in_place, tmp / "History.phf.prev"));
    EXPECT_EQ(mode_of(tmp / "History.phf.prev"), 0600u);
    ASSERT_EQ(::chmod((tmp / "History.phf.prev").c_str(), 0644), 0);
    ASSERT_TRUE(replace_file(tmp / "History.phf.prev", in_place));
    EXPECT_EQ(mode_of(in_place), 0600u);
}

struct TLinkCase {
    const char* what;
    unsigned folder_mode; // of the folder that holds the link
    bool followed;
};

const TLinkCase LINK_CASES[] = {
    {"a folder of the user's alone", 0700, true},          {"a folder others can read", 0755, true},
    {"a folder the group can write", 0770, false},         {"a folder everyone can write", 0777, false},
    {"a shared folder with the sticky bit", 01777, false},
};

TEST_F(PrivateFiles, ALinkIsFollowedOnlyInAFolderNoOneElseCanWrite) {
    write_all(tmp / "precious.phf", "the user's record");
    ASSERT_EQ(::chmod((tmp / "precious.phf").c_str(), 0600), 0);
    int n = 0;
    for (const TLinkCase& c : LINK_CASES) {
        const std::string folder = tmp / ("shared" + std::to_string(n++));
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folder_mode), 0);
        const std::string link = folder + "/Zelvane.phf";
        ASSERT_EQ(::symlink((tmp / "precious.phf").c_str(), link.c_str()), 0);
        const TOsResult written = atomic_write(link, "planted");
        EXPECT_TRUE(is_link(link)) << c.what;
        if (c.followed) {
            EXPECT_TRUE(written) << c.what;
            EXPECT_EQ(read_all(tmp / "precious.phf"), "planted") << c.what;
            write_all(tmp / "precious.phf", "the user's record");
            continue;
        }
        EXPECT_EQ(written.code, ERROR_ACCESS_DENIED) << c.what;
        EXPECT_NE(written.message.find("others can write"), std::string::npos) << written.message;
        EXPECT_EQ(read_all(tmp / "precious.phf"), "the user's record") << c.what;
        write_all(folder + "/finished.phf", "moved");
        EXPECT_EQ(replace_file(folder + "/finished.phf", link).code, ERROR_ACCESS_DENIED) << c.what;
        EXPECT_EQ(read_all(tmp / "precious.phf"), "the user's record") << c.what;
        EXPECT_EQ(listing(folder), "Zelvane.phf finished.phf") << c.what << ": no temporary file stays";
        ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    }
}

TEST_F(PrivateFiles, TheLogIsAppendedToOnlyAsAPrivateFileOfItsOwn) {
    const std::string log = tmp / "Debug.txt";
    ASSERT_TRUE(append_file(log, "one\n"));
    EXPECT_EQ(mode_of(log), 0600u);
    ASSERT_EQ(::chmod(log.c_str(), 0644), 0);
    ASSERT_TRUE(append_file(log, "two\n"));
    EXPECT_EQ(read_all(log), "one\ntwo\n");
    EXPECT_EQ(mode_of(log), 0600u);

    // A link in the log's place, even one to a file of the user's, is not followed.
    write_all(tmp / "target.txt", "untouched");
    ASSERT_EQ(::symlink((tmp / "target.txt").c_str(), (tmp / "linked.txt").c_str()), 0);
    EXPECT_FALSE(append_file(tmp / "linked.txt", "entry\n"));
    EXPECT_EQ(read_all(tmp / "target.txt"), "untouched");
    // Nor does a FIFO there stall the program.
    ASSERT_EQ(::mkfifo((tmp / "fifo.txt").c_str(), 0600), 0);
    EXPECT_FALSE(append_file(tmp / "fifo.txt", "entry\n"));
}

TEST(Secrets, AClearedBufferHoldsOnlyZeros) {
    unsigned char key[37];
    std::memset(key, 0xA5, sizeof key);
    clear_secret(key + 1, sizeof key - 2);
    EXPECT_EQ(key[0], 0xA5);
    EXPECT_EQ(key[sizeof key - 1], 0xA5);
    for (size_t i = 1; i + 1 < sizeof key; ++i)
        ASSERT_EQ(key[i], 0) << i;
    clear_secret(nullptr, 5); // nothing to clear is no fault
}

// In a child process of its own, so the test program keeps its own limits.
TEST(Secrets, AProcessThatRefusesCoreDumpsWritesNoneAndCannotBeRead) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool refused = refuse_core_dumps();
        struct rlimit core {};
        const bool no_core = ::getrlimit(RLIMIT_CORE, &core) == 0 && core.rlim_cur == 0 && core.rlim_max == 0;
        const bool not_dumpable = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0;
        ::_exit(refused && no_core && not_dumpable ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
