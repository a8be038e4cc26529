// Another user who may write into the folder where a folder is decrypted, merged or encrypted
// swaps names at each step: the work folder for a link to the user's home, the folder the user
// agreed to merge into for a link, a sub-folder being packed for a link to a secret one or for
// another folder. The test stands in for that user at the layer's swap points. Whatever it
// does and whenever, nothing is written into the home folder or read from the secret one, no
// clear text stays anywhere, the container stays, and the user reads what went wrong.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "crypto/container/container.h"
#include "platform/os/file_faults.h"
#include "tests/crypto/zve_container_support.h"
#include "tests/crypto/zve_support.h"

namespace {

namespace fs = std::filesystem;
using plat::os::TSwapPoint;

// The other user: at one point, once, does one thing to the names of the shared folder.
class TSwapper : public plat::os::TFileFaults {
public:
    // Only at a path that holds `part`, when one is given.
    TSwapper(TSwapPoint point, std::function<void(const std::string&)> act, std::string part = {})
        : poinT(point), acT(std::move(act)), parT(std::move(part)), previouS(plat::os::set_file_faults(this)) {}
    ~TSwapper() override { plat::os::set_file_faults(previouS); }
    TSwapper(const TSwapper&) = delete;
    TSwapper& operator=(const TSwapper&) = delete;

    void at_swap_point(TSwapPoint point, const std::string& path) override {
        // The packing reads files on several threads: one of them does it, once.
        std::lock_guard<std::mutex> lock(locK);
        if (point != poinT || doNe || path.find(parT) == std::string::npos)
            return;
        doNe = true;
        acT(path);
    }
    bool done() {
        std::lock_guard<std::mutex> lock(locK);
        return doNe;
    }

private:
    TSwapPoint poinT;
    std::function<void(const std::string&)> acT;
    std::string parT;
    plat::os::TFileFaults* previouS;
    std::mutex locK;
    bool doNe = false;
};

// Every name below the folder with its content, links as where they point: what a step may
// not have changed.
std::vector<std::string> snapshot(const std::string& top) {
    std::vector<std::string> seen;
    for (const auto& e : fs::recursive_directory_iterator(top)) {
        const std::string rel = fs::relative(e.path(), top).string();
        if (e.is_symlink())
            seen.push_back(rel + " -> " + fs::read_symlink(e.path()).string());
        else if (e.is_regular_file()) {
            const std::vector<unsigned char> bytes = read_bytes(e.path().string());
            seen.push_back(rel + " = " + std::string(bytes.begin(), bytes.end()));
        } else
            seen.push_back(rel + "/");
    }
    std::sort(seen.begin(), seen.end());
    return seen;
}

// Regular files below top, whatever their folders are called now.
std::vector<std::string> files_below(const std::string& top) {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(top))
        if (e.is_regular_file() && !e.is_symlink())
            found.push_back(fs::relative(e.path(), top).string());
    std::sort(found.begin(), found.end());
    return found;
}

// The name of the work folder a decrypt made in the shared folder.
std::string work_folder_in(const std::string& share) {
    for (const auto& e : fs::directory_iterator(share))
        if (e.path().filename().string().rfind(".zve-", 0) == 0)
            return e.path().string();
    return {};
}

class ZveSwapTest : public ZveTest {
protected:
    void SetUp() override {
        ZveTest::SetUp();
        fs::create_directories(dir_ / "home");
        write_text(dir_ / "home/.bashrc", "the user's own");
        fs::create_directories(dir_ / "share");
        ::chmod((dir_ / "share").c_str(), 0777);
        fs::create_directories(dir_ / "src/Album/sub");
        write_text(dir_ / "src/Album/.bash_login", "echo hello");
        write_text(dir_ / "src/Album/.bashrc", "from the container");
        write_text(dir_ / "src/Album/sub/photo.txt", "a photo");
        home_before = snapshot(dir_ / "home");
    }

    // The folder encrypted into a container that lies in the shared folder.
    std::string container_in_share() {
        TString path = wide(dir_ / "src/Album"), key(KEY), err, none;
        EXPECT_TRUE(encrypt_file(none, path, key, 'S', true, err, true, nullptr)) << narrow(err);
        const std::string enc = dir_ / "share/Album.zve";
        fs::rename(narrow(path), enc);
        return enc;
    }

    bool decrypt(const std::string& enc, TString& err) {
        TString target, path = wide(enc), key(KEY);
        return decrypt_file(target, path, key, false, err, nullptr);
    }

    // The work folder renamed away, a link to the home folder in its name.
    std::function<void(const std::string&)> work_folder_to_home() {
        return [this](const std::string&) {
            const std::string work = work_folder_in(dir_ / "share");
            ASSERT_FALSE(work.empty());
            fs::rename(work, dir_ / "share/moved-away");
            fs::create_directory_symlink(dir_ / "home", work);
        };
    }

    void expect_home_untouched() { EXPECT_EQ(snapshot(dir_ / "home"), home_before); }

    std::vector<std::string> home_before;
};

TEST_F(ZveSwapTest, AWorkFolderSwappedForALinkAtAnyStepFailsTheDecryptAndWritesNothingElsewhere) {
    for (const TSwapPoint point : {TSwapPoint::WorkFolderMade, TSwapPoint::BeforeFirstEntry, TSwapPoint::BeforeMove}) {
        SCOPED_TRACE(static_cast<int>(point));
        fs::remove_all(dir_ / "share");
        fs::create_directories(dir_ / "share");
        const std::string enc = container_in_share();
        TString err;
        {
            TSwapper other(point, work_folder_to_home());
            EXPECT_FALSE(decrypt(enc, err));
            EXPECT_TRUE(other.done());
        }
        EXPECT_NE(narrow(err).find("Cannot create folder:"), std::string::npos) << narrow(err);
        expect_home_untouched();
        EXPECT_FALSE(exists(dir_ / "share/Album")) << "the link took the output's name";
        // What was unpacked into the folder moved away is gone from it, by its descriptor.
        EXPECT_EQ(files_below(dir_ / "share/moved-away"), std::vector<std::string>{});
        EXPECT_TRUE(exists(enc)) << "the container went although nothing was decrypted";
    }
}

TEST_F(ZveSwapTest, AMergeTargetExchangedForALinkAfterTheQuestionIsNotFollowed) {
    const std::string enc = container_in_share();
    fs::create_directories(dir_ / "share/Album");
    write_text(dir_ / "share/Album/old.txt", "kept");
    const std::vector<std::string> album_before = snapshot(dir_ / "share/Album");
    TString err;
    {
        // Yes to the question, then the folder and a link to home change places.
        TSwapper other(TSwapPoint::MergeTarget, [this](const std::string& target) {
            fs::create_directory_symlink(dir_ / "home", dir_ / "share/link");
            ASSERT_EQ(::renameat2(AT_FDCWD, target.c_str(), AT_FDCWD, (dir_ / "share/link").c_str(), RENAME_EXCHANGE),
                      0)
                << std::strerror(errno);
        });
        EXPECT_FALSE(decrypt(enc, err));
        EXPECT_TRUE(other.done());
    }
    EXPECT_NE(narrow(err).find("is no longer the folder you agreed to merge into"), std::string::npos) << narrow(err);
    expect_home_untouched();
    EXPECT_EQ(snapshot(dir_ / "share/link"), album_before) << "the folder asked about changed";
    EXPECT_TRUE(exists(enc));
}

TEST_F(ZveSwapTest, AMergeStillIntoTheFolderAskedAboutGoesAhead) {
    const std::string enc = container_in_share();
    fs::create_directories(dir_ / "share/Album");
    write_text(dir_ / "share/Album/old.txt", "kept");
    TString err;
    ASSERT_TRUE(decrypt(enc, err)) << narrow(err);
    EXPECT_EQ(files_below(dir_ / "share/Album"),
              (std::vector<std::string>{".bash_login", ".bashrc", "old.txt", "sub/photo.txt"}));
    expect_home_untouched();
}

// A sub-folder of the folder being encrypted, swapped after it was listed and before its files
// are read: for a link to a folder of secrets, or for another folder holding a file of the
// same name and size. Neither is read into the container.
TEST_F(ZveSwapTest, ASubFolderSwappedBetweenTheListingAndTheWriteIsNotPacked) {
    struct TCase {
        const char* what;
        bool link;
        const char* told;
    };
    const TCase cases[] = {
        {"a link to the secrets", true, "Too many levels of symbolic links"},
        {"another folder", false, "changed while it was packed:"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_ / "secret");
        fs::create_directories(dir_ / "secret");
        write_text(dir_ / "secret/photo.txt", "SECRETS"); // as long as "a photo"
        fs::remove_all(dir_ / "src/Album/sub");
        fs::remove_all(dir_ / "src/sub-old");
        fs::create_directories(dir_ / "src/Album/sub");
        write_text(dir_ / "src/Album/sub/photo.txt", "a photo");
        TString path = wide(dir_ / "src/Album"), key(KEY), err, none;
        {
            TSwapper other(
                TSwapPoint::PackBeforeWrite,
                [&](const std::string&) {
                    fs::rename(dir_ / "src/Album/sub", dir_ / "src/sub-old");
                    if (c.link)
                        fs::create_directory_symlink(dir_ / "secret", dir_ / "src/Album/sub");
                    else
                        fs::rename(dir_ / "secret", dir_ / "src/Album/sub");
                },
                "Album/sub/");
            EXPECT_FALSE(encrypt_file(none, path, key, 'S', true, err, true, nullptr));
            EXPECT_TRUE(other.done());
        }
        EXPECT_NE(narrow(err).find(c.told), std::string::npos) << narrow(err);
        EXPECT_EQ(names_in(dir_ / "src"), (std::vector<std::string>{"Album", "sub-old"})) << "a container was written";
        if (!c.link)
            fs::rename(dir_ / "src/Album/sub", dir_ / "secret");
    }
}

// A folder that cannot be listed whole (a failing disk, a network file system) fails the
// encrypt, naming it: no container lacks what the folder holds.
TEST_F(ZveSwapTest, AListingThatFailsPartWayFailsTheEncryptWithNothingWritten) {
    for (int i = 0; i < 5; ++i)
        write_text(dir_ / ("src/Album/sub/more" + std::to_string(i) + ".txt"), "more");
    TString path = wide(dir_ / "src/Album"), key(KEY), err, none;
    {
        plat::os::TFailingFiles faults;
        faults.fail_next_listing(EIO, "Album/sub");
        EXPECT_FALSE(encrypt_file(none, path, key, 'S', true, err, true, nullptr));
    }
    EXPECT_NE(narrow(err).find("cannot list " + (dir_ / "src/Album/sub")), std::string::npos) << narrow(err);
    EXPECT_NE(narrow(err).find(std::strerror(EIO)), std::string::npos) << narrow(err);
    EXPECT_EQ(names_in(dir_ / "src"), std::vector<std::string>{"Album"});
    EXPECT_EQ(files_below(dir_ / "src/Album").size(), 8u);
}

} // namespace
