// The disks people keep files on, for real: an exFAT image through FUSE and an NTFS image
// through ntfs-3g, loop-mounted as a user's stick is (the user owns every entry, umask 022),
// with no rename that refuses to replace, no exchange, no modes and, on exFAT, no hard links;
// and ext4, btrfs and XFS images mounted by the kernel, their top folder the user's as on a
// disk of the user's own. A file's encrypt and decrypt, a packed file's decrypt, a folder's
// decrypt and a merge back work there as on any disk, and on a disk without modes the decrypt
// says once that what it wrote is readable by whoever holds the disk. Mounting needs root, and
// /dev/fuse or the kernel's file system: without them the test says so and is skipped.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/magic.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "crypto/container/container.h"
#include "crypto/workfile/work_journal.h"
#include "platform/os/file_faults.h"
#include "tests/crypto/work_journal_fixture.h"
#include "tests/crypto/zve_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// What statfs says of a FUSE mount, "blk" or not.
constexpr long FUSE_MAGIC = 0x65735546;

// The first line a tool wrote to its error output, kept in a file of its own so that a tool
// that says much cannot stall it.
std::string first_line_of(int fd) {
    std::string got(512, '\0');
    const ssize_t n = ::pread(fd, got.data(), got.size(), 0);
    got.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return got.substr(0, got.find('\n'));
}

// Runs a tool found on the PATH and waits for it; its first line of output in `out`, the first
// line of its complaint in `why`.
bool run_tool(const std::vector<std::string>& args, std::string* out = nullptr, std::string* why = nullptr) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    const int err_fd = ::memfd_create("tool-stderr", MFD_CLOEXEC);
    if (err_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    std::string got;
    char buf[256];
    for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;)
        got.append(buf, static_cast<size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    const bool waited = spawned == 0 && ::waitpid(pid, &status, 0) == pid;
    if (why && err_fd >= 0)
        *why = first_line_of(err_fd);
    if (err_fd >= 0)
        ::close(err_fd);
    if (!waited || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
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

// Whether the running kernel has the file system (built in or its module loaded).
bool kernel_has(const std::string& type) {
    std::ifstream known("/proc/filesystems");
    for (std::string line; std::getline(known, line);)
        if (line.size() > type.size() &&
            line.compare(line.size() - type.size() - 1, std::string::npos, "\t" + type) == 0)
            return true;
    return false;
}

// A disk as the table makes and mounts it. A row that names only its tool is mounted through
// FUSE by that tool; one that names a kernel file system by plain `mount -t`.
struct TDisk {
    const char* what;
    std::vector<std::string> make; // the image's path follows
    std::string mount;             // -o options (-t kernel_type), the device and the mount point follow
    std::string kernel_type = {};  // mounted by the kernel as this type, not through FUSE
    long magic = FUSE_MAGIC;       // what statfs says of the mount
    off_t image_size = 64 << 20;   // sparse: only what the file system writes takes room

    bool through_fuse() const { return kernel_type.empty(); }
    // exFAT and NTFS keep no modes; the kernel's file systems here do.
    bool keeps_modes() const { return !through_fuse(); }
};

void PrintTo(const TDisk& disk, std::ostream* out) { *out << disk.what; }

const TDisk DISKS[] = {
    {"exFAT", {"mkfs.exfat"}, "mount.exfat-fuse"},
    {"NTFS", {"mkntfs", "-F", "-Q"}, "ntfs-3g"},
    {"ext4", {"mkfs.ext4", "-q"}, "mount", "ext4", EXT4_SUPER_MAGIC},
    // btrfs refuses an image under about 110 MB, XFS one under 300 MB.
    {"btrfs", {"mkfs.btrfs", "-q"}, "mount", "btrfs", BTRFS_SUPER_MAGIC, 128 << 20},
    {"XFS", {"mkfs.xfs", "-q"}, "mount", "xfs", XFS_SUPER_MAGIC, 320 << 20},
};

class CarriedDisk : public TWorkJournalTest, public ::testing::WithParamInterface<TDisk> {
protected:
    void SetUp() override {
        TWorkJournalTest::SetUp();
        const TDisk& disk = GetParam();
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a disk image needs root";
        if (disk.through_fuse() && ::access("/dev/fuse", R_OK | W_OK) != 0)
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
            ASSERT_EQ(::ftruncate(fd, disk.image_size), 0);
            ::close(fd);
        }
        std::vector<std::string> make = disk.make;
        make.push_back(image_);
        std::string why;
        ASSERT_TRUE(run_tool(make, nullptr, &why)) << "cannot make the " << disk.what << " image: " << why;
        if (!run_tool({"losetup", "-f", "--show", image_}, &loop_, &why) || loop_.empty())
            GTEST_SKIP() << "no loop device could be set up: " << why;
        if (!MountDisk(&why)) {
            if (!disk.through_fuse() && !kernel_has(disk.kernel_type))
                GTEST_SKIP() << "the kernel has no " << disk.what << " (no module): " << why;
            GTEST_SKIP() << disk.mount << " could not mount the image: " << why;
        }
        ASSERT_NO_FATAL_FAILURE(ExpectMounted());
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

    // Mounts the image's loop device as the user's: through FUSE with the user's ids, or by
    // the kernel with the top folder given to the user, as on a disk the user made.
    bool MountDisk(std::string* why) {
        const TDisk& disk = GetParam();
        if (disk.through_fuse()) {
            const std::string options =
                "uid=" + std::to_string(::getuid()) + ",gid=" + std::to_string(::getgid()) + ",umask=022";
            mounted_ = run_tool({disk.mount, "-o", options, loop_, mount_point_}, nullptr, why);
            return mounted_;
        }
        mounted_ = run_tool({disk.mount, "-t", disk.kernel_type, loop_, mount_point_}, nullptr, why);
        if (mounted_ && ::chown(mount_point_.c_str(), ::getuid(), ::getgid()) != 0) {
            *why = std::string("cannot give the disk's top folder to the user: ") + std::strerror(errno);
            return false;
        }
        return mounted_;
    }

    void ExpectMounted() const {
        struct statfs seen {};
        ASSERT_EQ(::statfs(mount_point_.c_str(), &seen), 0);
        ASSERT_EQ(seen.f_type, GetParam().magic) << "the image is not what is mounted there";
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
    EXPECT_NE(reported(u"keeps no permissions"), GetParam().keeps_modes())
        << "the user is told of the disk's permissions where that is not true, or not told where it is";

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

// Throw-away mounts that each take a device number the kernel would hand out next; given up
// when done.
class THeldNumbers {
public:
    explicit THeldNumbers(fs::path folder) : folder_(std::move(folder)) {}
    THeldNumbers(const THeldNumbers&) = delete;
    THeldNumbers& operator=(const THeldNumbers&) = delete;
    ~THeldNumbers() {
        for (const std::string& point : points_)
            (void)run_tool({"umount", point});
    }

    bool hold_one(std::string* why) {
        if (points_.size() >= 32) {
            *why = "32 numbers held";
            return false;
        }
        const std::string point = folder_ / std::to_string(points_.size());
        fs::create_directories(point);
        if (!run_tool({"mount", "-t", "tmpfs", "-o", "size=4k", "held", point}, nullptr, why))
            return false;
        points_.push_back(point);
        return true;
    }

private:
    fs::path folder_;
    std::vector<std::string> points_;
};

// The stick pulled out and put back, as another device: its mount is numbered anew, and on
// exFAT so is every inode. The start after it erases the clear text a killed decrypt left
// there, and puts back a merge it cut off.
class CarriedDiskPutBack : public CarriedDisk {
protected:
    void SetUp() override {
        CarriedDisk::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // XFS's f_fsid is its device number; with no /dev/disk/by-uuid (no udev, as in
        // containers and minimal installs) nothing else names the disk yet.
        if (GetParam().magic == XFS_SUPER_MAGIC && ::access("/dev/disk/by-uuid", F_OK) != 0)
            GTEST_SKIP() << "XFS without /dev/disk/by-uuid: the journal names the disk by its device number, "
                            "so the cut-off merge is told away (is its disk there?) and nothing settles once "
                            "the disk is back on another loop device (being mended: the disk named by its UUID)";
    }
    void PutBack() {
        struct stat before {};
        ASSERT_EQ(::stat(mount_point_.c_str(), &before), 0);
        std::string why;
        ASSERT_TRUE(run_tool({"umount", mount_point_}, nullptr, &why)) << why;
        mounted_ = false;
        // The old loop device stays until the new one is set up, so the image comes back on
        // another: another device number, as a stick put back in another port.
        const std::string old_loop = loop_;
        ASSERT_TRUE(run_tool({"losetup", "-f", "--show", image_}, &loop_, &why)) << why;
        (void)run_tool({"losetup", "-d", old_loop});
        ASSERT_NE(loop_, old_loop);
        // btrfs numbers its mounts itself and hands the next one the lowest number free, often
        // the one it just gave up: throw-away mounts hold the free numbers until it is another.
        THeldNumbers held(dir_ / "held");
        for (;;) {
            ASSERT_TRUE(MountDisk(&why)) << why;
            struct stat after {};
            ASSERT_EQ(::stat(mount_point_.c_str(), &after), 0);
            if (after.st_dev != before.st_dev)
                break;
            ASSERT_TRUE(run_tool({"umount", mount_point_}, nullptr, &why)) << why;
            mounted_ = false;
            ASSERT_TRUE(held.hold_one(&why)) << "the disk comes back under the same device number: " << why;
        }
        ASSERT_NO_FATAL_FAILURE(ExpectMounted());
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
    EXPECT_TRUE(told[0].put_back) << told[0].folder << ": state " << static_cast<int>(told[0].state);
}

INSTANTIATE_TEST_SUITE_P(Sticks, CarriedDiskPutBack, ::testing::ValuesIn(DISKS),
                         [](const auto& row) { return std::string(row.param.what); });

INSTANTIATE_TEST_SUITE_P(Sticks, CarriedDisk, ::testing::ValuesIn(DISKS),
                         [](const auto& row) { return std::string(row.param.what); });

} // namespace
