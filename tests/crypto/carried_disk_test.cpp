// The disks people carry, for real: an exFAT image through FUSE and an NTFS image through
// ntfs-3g, loop-mounted as a user's stick is (the user owns every entry, umask 022), with no
// rename that refuses to replace, no exchange, no modes and, on exFAT, no hard links. A file's
// encrypt and decrypt, a packed file's decrypt, a folder's decrypt and a merge back work there
// as on any disk, and the decrypt says once that what it wrote is readable by whoever holds
// the disk. Mounting needs root and /dev/fuse: without them the test says so and is skipped.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "crypto/container/container.h"
#include "crypto/workfile/work_journal.h"
#include "platform/os/file_faults.h"
#include "tests/crypto/cut_at_operation.h"
#include "tests/crypto/work_journal_fixture.h"
#include "tests/crypto/zve_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// What statfs says of a FUSE mount, "blk" or not.
constexpr long FUSE_MAGIC = 0x65735546;

// Runs a tool found on the PATH and waits for it; its first line of output in `out`.
bool run_tool(const std::vector<std::string>& args, std::string* out = nullptr) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, null_fd, 2);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (null_fd >= 0)
        ::close(null_fd);
    std::string got;
    char buf[256];
    for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;)
        got.append(buf, static_cast<size_t>(n));
    ::close(pipe_fds[0]);
    if (spawned != 0)
        return false;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    if (out)
        *out = got.substr(0, got.find('\n'));
    return true;
}

bool on_path(const std::string& tool) {
    for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"})
        if (::access((std::string(dir) + "/" + tool).c_str(), X_OK) == 0)
            return true;
    return false;
}

struct TDisk {
    const char* what;
    std::vector<std::string> make; // the image's path follows
    std::string mount;             // -o options, the device and the mount point follow
};

void PrintTo(const TDisk& disk, std::ostream* out) { *out << disk.what; }

const TDisk DISKS[] = {
    {"exFAT", {"mkfs.exfat"}, "mount.exfat-fuse"},
    {"NTFS", {"mkntfs", "-F", "-Q"}, "ntfs-3g"},
};

class CarriedDisk : public TWorkJournalTest, public ::testing::WithParamInterface<TDisk> {
protected:
    void SetUp() override {
        TWorkJournalTest::SetUp();
        const TDisk& disk = GetParam();
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a disk image needs root";
        if (::access("/dev/fuse", R_OK | W_OK) != 0)
            GTEST_SKIP() << "no /dev/fuse: FUSE mounts are not possible here";
        for (const std::string& tool : {disk.make[0], disk.mount, std::string("losetup")})
            if (!on_path(tool))
                GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
        image_ = dir_ / "disk.img";
        mount_point_ = dir_ / "stick";
        fs::create_directory(mount_point_);
        {
            const int fd = ::open(image_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::ftruncate(fd, 64 << 20), 0);
            ::close(fd);
        }
        std::vector<std::string> make = disk.make;
        make.push_back(image_);
        ASSERT_TRUE(run_tool(make)) << "cannot make the " << disk.what << " image";
        if (!run_tool({"losetup", "-f", "--show", image_}, &loop_) || loop_.empty())
            GTEST_SKIP() << "no loop device could be set up";
        const std::string options =
            "uid=" + std::to_string(::getuid()) + ",gid=" + std::to_string(::getgid()) + ",umask=022";
        if (!run_tool({disk.mount, "-o", options, loop_, mount_point_}))
            GTEST_SKIP() << disk.mount << " could not mount the image";
        mounted_ = true;
        struct statfs seen {};
        ASSERT_EQ(::statfs(mount_point_.c_str(), &seen), 0);
        ASSERT_EQ(seen.f_type, FUSE_MAGIC) << "the image is not what is mounted there";
        stick_ = mount_point_ + "/work";
        ASSERT_TRUE(fs::create_directory(stick_));
    }

    // Unmounted whatever the test did: a mount left behind would outlive the run.
    void TearDown() override {
        if (mounted_ && !run_tool({"umount", mount_point_}))
            (void)run_tool({"umount", "-l", mount_point_});
        mounted_ = false;
        if (!loop_.empty())
            (void)run_tool({"losetup", "-d", loop_});
        loop_.clear();
        TWorkJournalTest::TearDown();
    }

    std::string image_;
    std::string mount_point_;
    std::string loop_;
    std::string stick_;
    bool mounted_ = false;
};

TEST_P(CarriedDisk, AFileEncryptsAndDecryptsPackedOrNot) {
    for (const bool packed : {false, true}) {
        SCOPED_TRACE(packed ? "packed" : "not packed");
        const std::string source = stick_ + (packed ? "/text.txt" : "/data.bin");
        const std::vector<unsigned char> bytes = packed ? repetitive(300000) : noise(300000);
        write_bytes(source, bytes);
        TString path = wide(source), key(KEY), err;
        ASSERT_TRUE(encrypt(path, key, 'S', false, err)) << narrow(err);
        EXPECT_FALSE(exists(source));
        TString none, enc = wide(narrow(path)), k(KEY);
        ASSERT_TRUE(decrypt_file(none, enc, k, false, err, nullptr)) << narrow(err);
        EXPECT_EQ(read_bytes(source), bytes);
    }
    for (const std::string& name : names_in(stick_))
        EXPECT_FALSE(is_work_entry(name)) << name;
}

TEST_P(CarriedDisk, AFolderDecryptsNewAndMergesBack) {
    const std::string album = stick_ + "/Album";
    fs::create_directories(album + "/sub");
    write_text(album + "/a.txt", "a");
    write_text(album + "/sub/notes.txt", "notes");
    TString path = wide(album), key(KEY), err, none;
    ASSERT_TRUE(encrypt_file(none, path, key, 'S', false, err, true, nullptr)) << narrow(err);
    const std::string container = narrow(path);
    ASSERT_FALSE(exists(album));
    const std::vector<unsigned char> sealed = read_bytes(container);
    {
        TString target, p = wide(container), k(KEY), e;
        ASSERT_TRUE(decrypt_file(target, p, k, true, e, nullptr)) << narrow(e);
    }
    EXPECT_EQ(names_in(album), (std::vector<std::string>{"a.txt", "sub"}));
    EXPECT_EQ(read_bytes(album + "/sub/notes.txt"), std::vector<unsigned char>({'n', 'o', 't', 'e', 's'}));
    EXPECT_TRUE(reported(u"keeps no permissions")) << "the user is not told that anyone holding the disk reads it";

    // Back over the folder, changed since: the container's entries come in, the rest stays.
    write_bytes(container, sealed);
    write_text(album + "/sub/notes.txt", "changed since");
    write_text(album + "/mine.txt", "mine");
    fs::remove(album + "/a.txt");
    {
        TString target, p = wide(container), k(KEY), e;
        ASSERT_TRUE(decrypt_file(target, p, k, false, e, nullptr)) << narrow(e);
    }
    EXPECT_EQ(names_in(album), (std::vector<std::string>{"a.txt", "mine.txt", "sub"}));
    EXPECT_EQ(read_bytes(album + "/sub/notes.txt"), std::vector<unsigned char>({'n', 'o', 't', 'e', 's'}));
    for (const auto& e : fs::recursive_directory_iterator(stick_))
        EXPECT_FALSE(is_work_entry(e.path().filename().string())) << e.path();
}

// The stick pulled out and put back, as another device: its mount is numbered anew, and on
// exFAT so is every inode. The start after it erases the clear text a killed decrypt left
// there, and puts back a merge it cut off.
class CarriedDiskPutBack : public CarriedDisk {
protected:
    void PutBack() {
        ASSERT_TRUE(run_tool({"umount", mount_point_}));
        mounted_ = false;
        // The old loop device stays a moment: the image comes back on another.
        const std::string old_loop = loop_;
        ASSERT_TRUE(run_tool({"losetup", "-f", "--show", image_}, &loop_));
        (void)run_tool({"losetup", "-d", old_loop});
        ASSERT_NE(loop_, old_loop);
        const std::string options =
            "uid=" + std::to_string(::getuid()) + ",gid=" + std::to_string(::getgid()) + ",umask=022";
        ASSERT_TRUE(run_tool({GetParam().mount, "-o", options, loop_, mount_point_}));
        mounted_ = true;
    }
    bool work_entries_left() const {
        for (const auto& e : fs::recursive_directory_iterator(stick_))
            if (is_work_entry(e.path().filename().string()))
                return true;
        return false;
    }
};

// Ends the process as a kill would at the rename of a work entry into `to`'s name, or at the
// nth move of a merge.
class TKillAtRename : public plat::os::TFileFaults {
public:
    TKillAtRename(std::string to, int nth_move) : to_(std::move(to)), nth_move_(nth_move) {
        plat::os::set_file_faults(this);
    }
    unsigned before_rename(const std::string& from, const std::string& to) override {
        if ((!to_.empty() && to == to_) || (from.find(".zelvane-unzip-") != std::string::npos && ++moves_ == nth_move_))
            ::_exit(0);
        return 0;
    }

private:
    std::string to_;
    int nth_move_;
    int moves_ = 0;
};

TEST_P(CarriedDiskPutBack, AKilledDecryptsClearTextAndAMergeAreSettledOnceTheStickIsBack) {
    const std::string source = stick_ + "/data.bin", album = stick_ + "/Album";
    const std::vector<unsigned char> bytes = noise(300000);
    write_bytes(source, bytes);
    fs::create_directories(album);
    write_text(album + "/notes.txt", "the container's notes");
    write_text(album + "/a.txt", "a");
    TString file = wide(source), folder = wide(album), key(KEY), err, none;
    ASSERT_TRUE(encrypt(file, key, 'S', false, err)) << narrow(err);
    ASSERT_TRUE(encrypt_file(none, folder, key, 'S', true, err, true, nullptr)) << narrow(err);
    fs::remove(album + "/a.txt");
    write_text(album + "/notes.txt", "the user's notes");
    run_child([&] {
        TKillAtRename kill(source, 0);
        TString target, p = file, k(KEY), e;
        (void)decrypt_file(target, p, k, true, e, nullptr);
    });
    run_child([&] {
        TKillAtRename kill({}, 2);
        TString target, p = folder, k(KEY), e;
        (void)decrypt_file(target, p, k, true, e, nullptr);
    });
    ASSERT_TRUE(work_entries_left()) << "the kills left clear text under work names";
    ASSERT_EQ(names_in(album).size(), 3u) << "the merge was cut off half way";

    PutBack();
    (void)sweep_work_files();

    EXPECT_FALSE(work_entries_left());
    EXPECT_FALSE(exists(source));
    EXPECT_EQ(names_in(album), std::vector<std::string>{"notes.txt"});
    const std::vector<unsigned char> notes = read_bytes(album + "/notes.txt");
    EXPECT_EQ(std::string(notes.begin(), notes.end()), "the user's notes");
    const std::vector<TInterruptedMerge> told = take_interrupted_merges();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].put_back);
}

// Every name below the folder with its content: what the next start must give back.
std::vector<std::string> contents(const std::string& top) {
    std::vector<std::string> seen;
    for (auto e = fs::recursive_directory_iterator(top); e != fs::recursive_directory_iterator(); ++e) {
        const std::vector<unsigned char> bytes =
            e->is_regular_file() ? read_bytes(e->path().string()) : std::vector<unsigned char>{'/'};
        seen.push_back(fs::relative(e->path(), top).string() + " = " + std::string(bytes.begin(), bytes.end()));
    }
    std::sort(seen.begin(), seen.end());
    return seen;
}

// A merge cut at each operation of its whole run, the stick put back on another loop
// device before the next start: the folder is as it was or as merged, no clear entry is left,
// no line waits in the journal, and what is told is only what happened.
TEST_P(CarriedDiskPutBack, AMergeCutAnywhereIsSettledOnceTheStickIsBack) {
    const std::string album = stick_ + "/Album";
    const auto user_folder = [&](bool container) {
        fs::remove_all(album);
        fs::create_directories(album + "/docs");
        for (int i = 0; i < 8; ++i)
            if (container || i % 3 != 0)
                write_text(album + (i < 4 ? "/f" : "/docs/d") + std::to_string(i) + ".txt",
                           (container || i % 3 == 2 ? "the container's " : "the user's ") + std::to_string(i));
        if (container) {
            fs::create_directories(album + "/newsub/deep");
            write_text(album + "/newsub/deep/n.bin", "new");
        }
    };
    user_folder(true);
    TString folder = wide(album), key(KEY), err, none;
    ASSERT_TRUE(encrypt_file(none, folder, key, 'S', true, err, true, nullptr)) << narrow(err);
    const auto decrypt_cut_at = [&](long n, TSharedCount& seen) {
        run_child([&] {
            TKillAtOperation kill(n, seen.get());
            TString target, p = folder, k(KEY), e;
            (void)decrypt_file(target, p, k, true, e, nullptr);
        });
    };
    user_folder(false);
    const std::vector<std::string> before = contents(album);
    TSharedCount whole;
    decrypt_cut_at(0, whole);
    const std::vector<std::string> merged = contents(album);
    const long total = *whole.get();
    ASSERT_GT(total, 20);
    for (long n = 1; n <= total; ++n) {
        SCOPED_TRACE("cut at operation " + std::to_string(n) + " of " + std::to_string(total));
        user_folder(false);
        TSharedCount seen;
        decrypt_cut_at(n, seen);
        PutBack();
        (void)sweep_work_files();
        const std::vector<std::string> now = contents(album);
        EXPECT_TRUE(now == before || now == merged) << ::testing::PrintToString(now);
        EXPECT_FALSE(work_entries_left());
        for (const std::string& left : names_in(work_journal_folder()))
            EXPECT_TRUE(read_bytes(work_journal_folder() + "/" + left).empty()) << "a line waits in " << left;
        for (const TInterruptedMerge& merge : take_interrupted_merges()) {
            EXPECT_TRUE(merge.put_back);
            EXPECT_TRUE(merge.kept_changed.empty()) << "nobody changed anything";
            EXPECT_FALSE(merge.private_kept);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sticks, CarriedDiskPutBack, ::testing::ValuesIn(DISKS),
                         [](const auto& row) { return std::string(row.param.what); });

INSTANTIATE_TEST_SUITE_P(Sticks, CarriedDisk, ::testing::ValuesIn(DISKS),
                         [](const auto& row) { return std::string(row.param.what); });

} // namespace
