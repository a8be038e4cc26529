// A network folder, for real: the server's folder of a local sshd mounted through sshfs, as a
// user mounts a share. There a hard link is a real second name, but what the mount shows as a
// file's number belongs to its path, and a rename onto another name of the same file does
// nothing. Every act of the engine comes back byte for byte, checked in the server's own
// folder, leaves no work entry there, and the decrypt says before it writes that another user
// of the share could swap what it writes unseen. Needs root, /dev/fuse, sshd and sshfs:
// without them each test says why and is skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "crypto/container/container.h"
#include "platform/os/file_faults.h"
#include "tests/crypto/work_journal_fixture.h"
#include "tests/crypto/zve_support.h"
#include "tests/support/ssh_share.h"

namespace {

namespace fs = std::filesystem;

// Part of the box that says swaps on the share cannot be seen.
constexpr char16_t SWAPS_TOLD[] = u"cannot show whether a file there is still the one written";

// Every file below `root` with its bytes, by its path below `root`.
std::map<std::string, std::vector<unsigned char>> tree_of(const std::string& root) {
    std::map<std::string, std::vector<unsigned char>> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            files[fs::relative(e.path(), root).string()] = read_bytes(e.path().string());
    return files;
}

using Strings = std::vector<std::string>;

// What differs between two trees, a line for each path: missing, extra, or other bytes.
std::vector<std::string> differences(const std::map<std::string, std::vector<unsigned char>>& got,
                                     const std::map<std::string, std::vector<unsigned char>>& want) {
    std::vector<std::string> lines;
    for (const auto& [path, bytes] : want) {
        const auto it = got.find(path);
        if (it == got.end())
            lines.push_back("missing " + path);
        else if (it->second != bytes)
            lines.push_back("other bytes " + path);
    }
    for (const auto& entry : got)
        if (!want.count(entry.first))
            lines.push_back("extra " + entry.first);
    return lines;
}

class NetworkFolder : public TWorkJournalTest {
protected:
    void SetUp() override {
        TWorkJournalTest::SetUp();
        const std::string work = dir_ / "net";
        fs::create_directories(work);
        if (const std::string why = share_.Start(work); !why.empty())
            GTEST_SKIP() << why;
    }
    void TearDown() override {
        share_.Stop();
        TWorkJournalTest::TearDown();
    }

    // The path of `name` as the program sees it (through the mount) and as the server holds it.
    std::string on_share(const std::string& name) const { return share_.share() + "/" + name; }
    std::string on_server(const std::string& name) const { return share_.server() + "/" + name; }

    // The work entries anywhere in the server's folder.
    std::vector<std::string> work_entries_left() const {
        std::vector<std::string> left;
        for (const auto& e : fs::recursive_directory_iterator(share_.server()))
            if (is_work_entry(e.path().filename().string()))
                left.push_back(e.path().string());
        return left;
    }

    bool decrypt(const std::string& container, bool keep, TString& err) {
        TString none, path = wide(container), key(KEY);
        return decrypt_file(none, path, key, keep, err, nullptr);
    }

    TSshShare share_;
};

// A file encrypted on the share moves into its container (its own name gone) and comes back,
// packed or not; the user hears before the decrypt writes that a swap there goes unseen.
TEST_F(NetworkFolder, AFileMovesIntoItsContainerAndBackByteForByte) {
    for (const bool packed : {false, true}) {
        SCOPED_TRACE(packed ? "packed" : "not packed");
        const std::string name = packed ? "report.txt" : "photo.bin";
        const std::vector<unsigned char> bytes = packed ? repetitive(1288895) : noise(300000);
        write_bytes(on_server(name), bytes);
        TString path = wide(on_share(name)), key(KEY), err;
        ASSERT_TRUE(encrypt(path, key, 'S', false, err)) << narrow(err);
        EXPECT_FALSE(exists(on_server(name))) << "the source's name stayed";
        EXPECT_EQ(work_entries_left(), Strings{});
        ui_->boxes.clear();
        ASSERT_TRUE(decrypt(narrow(path), false, err)) << narrow(err);
        EXPECT_TRUE(read_bytes(on_server(name)) == bytes) << "the decrypted file holds other bytes";
        EXPECT_TRUE(reported(SWAPS_TOLD));
    }
    EXPECT_EQ(names_in(share_.server()), (Strings{"photo.bin", "report.txt"}));
}

// A decrypt over a file of the same name, which the user agrees to replace.
TEST_F(NetworkFolder, ADecryptReplacesAnExistingFileTheUserGivesUp) {
    const std::vector<unsigned char> bytes = noise(200000, 7);
    write_bytes(on_server("data.bin"), bytes);
    TString path = wide(on_share("data.bin")), key(KEY), err;
    ASSERT_TRUE(encrypt(path, key, 'S', true, err)) << narrow(err);
    write_text(on_server("data.bin"), "the version the user gives up");
    ASSERT_TRUE(decrypt(narrow(path), true, err)) << narrow(err);
    EXPECT_TRUE(reported(u"already exists")) << "the user was not asked";
    EXPECT_TRUE(read_bytes(on_server("data.bin")) == bytes) << "the decrypted file holds other bytes";
    EXPECT_EQ(names_in(share_.server()), (Strings{"data.bin", fs::path(narrow(path)).filename().string()}));
}

// A folder decrypts anew, then merges back over the user's changes: the container's entries
// come in, the user's own files stay as they are.
TEST_F(NetworkFolder, AFolderDecryptsNewAndMergesKeepingTheUsersFiles) {
    const std::string album = on_server("Album");
    fs::create_directories(album + "/sub");
    write_bytes(album + "/f1.txt", {'o', 'n', 'e', '1'});
    write_bytes(album + "/sub/f2.bin", noise(70000, 3));
    write_text(album + "/f3.txt", "three");
    const auto original = tree_of(album);
    TString path = wide(on_share("Album")), key(KEY), err, none;
    ASSERT_TRUE(encrypt_file(none, path, key, 'S', false, err, true, nullptr)) << narrow(err);
    ASSERT_FALSE(exists(album));
    const std::string container = narrow(path);
    ASSERT_TRUE(decrypt(container, true, err)) << narrow(err);
    EXPECT_EQ(differences(tree_of(album), original), Strings{});

    write_text(album + "/f1.txt", "changed by the user");
    write_text(album + "/mine.txt", "the user's own");
    fs::remove(album + "/f3.txt");
    ASSERT_TRUE(decrypt(container, true, err)) << narrow(err);
    auto expected = original;
    expected["mine.txt"] = {'t', 'h', 'e', ' ', 'u', 's', 'e', 'r', '\'', 's', ' ', 'o', 'w', 'n'};
    EXPECT_EQ(differences(tree_of(album), expected), Strings{});
    EXPECT_EQ(work_entries_left(), Strings{});
}

// A folder encrypted on the home disk decrypts onto the share.
TEST_F(NetworkFolder, AFolderMadeOnTheHomeDiskDecryptsOntoTheShare) {
    const std::string album = dir_ / "Album";
    fs::create_directories(album + "/a/b");
    for (int i = 0; i < 14; ++i)
        write_bytes(album +
                        (i % 3 == 0   ? "/a/"
                         : i % 3 == 1 ? "/a/b/"
                                      : "/") +
                        "file" + std::to_string(i),
                    noise(static_cast<size_t>(1000 * i + 1), static_cast<unsigned>(i)));
    const auto original = tree_of(album);
    TString path = wide(album), key(KEY), err, none;
    ASSERT_TRUE(encrypt_file(none, path, key, 'S', true, err, true, nullptr)) << narrow(err);
    fs::copy_file(narrow(path), on_server("Album.zve"));
    ASSERT_TRUE(decrypt(on_share("Album.zve"), false, err)) << narrow(err);
    EXPECT_EQ(differences(tree_of(on_server("Album")), original), Strings{});
    EXPECT_EQ(names_in(share_.server()), Strings{"Album"});
}

// Another user of the share puts a file of theirs in place of the decrypt's work file, on the
// server, just before it takes its name: nothing on this side can see it. The decrypt has said
// so before the first byte of clear text was written.
class TOtherUser : public plat::os::TFileFaults {
public:
    TOtherUser(std::string server, std::string target, std::function<bool()> told)
        : server_(std::move(server)), target_(std::move(target)), told_(std::move(told)),
          previous_(plat::os::set_file_faults(this)) {}
    ~TOtherUser() override { (void)plat::os::set_file_faults(previous_); }
    TOtherUser(const TOtherUser&) = delete;
    TOtherUser& operator=(const TOtherUser&) = delete;

    unsigned before_open(const std::string& path, std::string_view /*mode*/) override {
        if (path.rfind(fs::path(target_).parent_path().string() + "/.zve-", 0) == 0 && !opened_) {
            opened_ = true;
            told_before_write_ = told_();
        }
        return 0;
    }
    unsigned before_rename(const std::string& from, const std::string& to) override {
        if (to != target_ || swapped_)
            return 0;
        const std::string work = server_ + "/" + fs::path(from).filename().string();
        fs::rename(work, server_ + "/kept-by-the-other-user");
        write_text(work, "the other user's file");
        swapped_ = true;
        return 0;
    }
    bool swapped_ = false;
    bool opened_ = false;
    bool told_before_write_ = false;

private:
    std::string server_, target_;
    std::function<bool()> told_;
    plat::os::TFileFaults* previous_;
};

TEST_F(NetworkFolder, ASwapByAnotherUserIsToldBeforeTheDecryptWrites) {
    const std::vector<unsigned char> bytes = noise(100000, 9);
    write_bytes(on_server("report.bin"), bytes);
    TString path = wide(on_share("report.bin")), key(KEY), err;
    ASSERT_TRUE(encrypt(path, key, 'S', false, err)) << narrow(err);
    ui_->boxes.clear();
    TOtherUser other(share_.server(), on_share("report.bin"), [this] { return reported(SWAPS_TOLD); });
    const bool ok = decrypt(narrow(path), true, err);
    ASSERT_TRUE(other.opened_);
    EXPECT_TRUE(other.told_before_write_) << "the decrypt wrote before it said a swap goes unseen here";
    if (ok && other.swapped_ && read_bytes(on_server("report.bin")) != bytes) {
        EXPECT_TRUE(reported(SWAPS_TOLD)) << "a swapped result was reported as the decrypted file";
    }
    EXPECT_TRUE(exists(on_server(fs::path(narrow(path)).filename().string())))
        << "the container went with a result never checked";
}

} // namespace
