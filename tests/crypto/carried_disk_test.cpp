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

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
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
    // Of the names in the folder of odd names below, those this disk cannot hold (measured:
    // exFAT folds case and refuses ':' and '?', both refuse a name that is not UTF-8).
    std::vector<std::string> refused = {};
    std::string kernel_type = {}; // mounted by the kernel as this type, not through FUSE
    long magic = FUSE_MAGIC;      // what statfs says of the mount
    off_t image_size = 64 << 20;  // sparse: only what the file system writes takes room

    bool through_fuse() const { return kernel_type.empty(); }
    // exFAT and NTFS keep no modes; the kernel's file systems here do.
    bool keeps_modes() const { return !through_fuse(); }
};

void PrintTo(const TDisk& disk, std::ostream* out) { *out << disk.what; }

const TDisk DISKS[] = {
    {"exFAT",
     {"mkfs.exfat"},
     "mount.exfat-fuse",
     {"html/index.html", "\xC3\xA9t\xC3\xA9.txt", "Meeting: notes.txt", "question?.txt", "dir\xFDlatin1",
      "caf\xE9.txt"}},
    {"NTFS", {"mkntfs", "-F", "-Q"}, "ntfs-3g", {"dir\xFDlatin1", "caf\xE9.txt"}},
    {"ext4", {"mkfs.ext4", "-q"}, "mount", {}, "ext4", EXT4_SUPER_MAGIC},
    // btrfs refuses an image under about 110 MB, XFS one under 300 MB.
    {"btrfs", {"mkfs.btrfs", "-q"}, "mount", {}, "btrfs", BTRFS_SUPER_MAGIC, 128 << 20},
    {"XFS", {"mkfs.xfs", "-q"}, "mount", {}, "xfs", XFS_SUPER_MAGIC, 320 << 20},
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

    // Mounted again with another umask, as a desktop may mount a stick: 077 shows every entry
    // 0700, as private as it looks on a disk that keeps modes.
    void Remount(const std::string& umask) {
        ASSERT_TRUE(run_tool({"umount", mount_point_}));
        mounted_ = false;
        const std::string options =
            "uid=" + std::to_string(::getuid()) + ",gid=" + std::to_string(::getgid()) + ",umask=" + umask;
        ASSERT_TRUE(run_tool({GetParam().mount, "-o", options, loop_, mount_point_}));
        mounted_ = true;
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

// A folder whose names a stick may not hold, made on the test's own disk: two names that differ
// only in case, characters FAT-like disks refuse, a folder name that is not UTF-8, and
// ordinary files around them (one large enough to be written apart from the small ones).
std::string write_odd_names(const std::string& parent) {
    const std::string site = parent + "/Site";
    for (const char* folder : {"html", "sub", "photos", "dir\xFDlatin1"})
        fs::create_directories(site + "/" + folder);
    write_text(site + "/plain.txt", "plain");
    write_text(site + "/html/Index.html", "the first of the two");
    write_text(site + "/html/index.html", "the second of the two");
    write_text(site + "/html/style.css", "css");
    write_text(site + "/\xC3\x89t\xC3\xA9.txt", "summer"); // Été, é.t.é
    write_text(site + "/\xC3\xA9t\xC3\xA9.txt", "summer, in lower case");
    write_text(site + "/Meeting: notes.txt", "notes");
    write_text(site + "/question?.txt", "question");
    write_text(site + "/dir\xFDlatin1/inside.txt", "inside");
    write_text(site + "/caf\xE9.txt", "coffee");
    write_bytes(site + "/sub/deep.bin", noise(100000));
    write_bytes(site + "/photos/big.bin", noise(6 << 20, 7));
    return site;
}

// Every entry below root by its path there, a folder's with a '/' behind it, a file's with its
// content.
std::map<std::string, std::vector<unsigned char>> tree_of(const std::string& root) {
    std::map<std::string, std::vector<unsigned char>> tree;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = e.path().lexically_relative(root).string();
        if (e.is_directory())
            tree[rel + "/"];
        else
            tree[rel] = read_bytes(e.path().string());
    }
    return tree;
}

bool at_or_below(const std::string& path, const std::string& name) {
    return path == name || path.rfind(name + "/", 0) == 0;
}

// The texts of the boxes shown that hold `part`.
std::vector<std::u16string> boxes_with(const TUiDouble& ui, const std::u16string& part) {
    std::vector<std::u16string> found;
    for (const std::u16string& text : ui.texts())
        if (text.find(part) != std::u16string::npos)
            found.push_back(text);
    return found;
}

// The name as a message shows it: UTF-8 as it is; in a name that is not, each byte above ASCII as
// \xHH (the names here have no other).
std::u16string shown(const std::string& name) {
    if (narrow(wide(name)) == name)
        return wide_u(name);
    std::u16string out;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
        } else {
            static constexpr char16_t hex[] = u"0123456789ABCDEF";
            out += u"\\x";
            out += hex[b >> 4];
            out += hex[b & 0xF];
        }
    }
    return out;
}

// Decrypted onto the stick as a new folder and merged into one of the user's: what the disk can
// hold comes back byte for byte, the rest is named in one box by its path in the folder, with
// why, and the container, the one place the rest still is, stays.
TEST_P(CarriedDisk, NamesTheDiskCannotHoldAreLeftOutAndNamedOnce) {
    const std::string source = write_odd_names(dir_.path());
    const auto wanted = tree_of(source);
    TString path = wide(source), key(KEY), err, none;
    ASSERT_TRUE(encrypt_file(none, path, key, 'S', true, err, true, nullptr)) << narrow(err);
    const std::string sealed = stick_ + "/Site.zve";
    const std::vector<std::string>& refused = GetParam().refused;
    for (const bool merge : {false, true}) {
        SCOPED_TRACE(merge ? "merged into the user's folder" : "a new folder");
        // A decrypt that brought everything back erased the container.
        fs::copy_file(narrow(path), sealed, fs::copy_options::overwrite_existing);
        const std::string site = stick_ + "/Site";
        fs::remove_all(site);
        if (merge) {
            fs::create_directories(site + "/html");
            write_text(site + "/mine.txt", "mine");
        }
        ui_->boxes.clear();
        TString target, p = wide(sealed), k(KEY), e;
        ASSERT_TRUE(decrypt_file(target, p, k, false, e, nullptr)) << narrow(e);

        auto expected = wanted;
        std::erase_if(expected, [&](const auto& entry) {
            return std::any_of(refused.begin(), refused.end(),
                               [&](const std::string& r) { return at_or_below(entry.first, r); });
        });
        if (merge)
            expected["mine.txt"] = {'m', 'i', 'n', 'e'};
        EXPECT_EQ(tree_of(site), expected);

        const std::vector<std::u16string> told = boxes_with(*ui_, u"cannot hold");
        if (refused.empty()) {
            EXPECT_TRUE(told.empty()) << "a disk that holds every name is said to leave some out";
            continue;
        }
        ASSERT_EQ(told.size(), 1u) << "the names left out are told in one box";
        for (const std::string& name : refused)
            EXPECT_NE(told[0].find(shown(name)), std::u16string::npos) << name;
        for (const char* held : {"plain.txt", "style.css", "deep.bin", "big.bin", "inside.txt", "mine.txt"})
            EXPECT_EQ(told[0].find(wide_u(held)), std::u16string::npos) << held << " is named but came back";
        const bool clash = std::find(refused.begin(), refused.end(), "html/index.html") != refused.end();
        EXPECT_EQ(told[0].find(u"differs only in case from html/Index.html") != std::u16string::npos, clash);
        EXPECT_EQ(told[0].find(u"differs only in case from \u00C9t\u00E9.txt") != std::u16string::npos, clash);
        for (const std::u16string& text : ui_->texts()) {
            EXPECT_EQ(text.find(u".zve-"), std::u16string::npos) << "a work path is shown";
            EXPECT_EQ(text.find(u".zelvane-"), std::u16string::npos) << "a work path is shown";
        }
        EXPECT_TRUE(exists(sealed)) << "the container, which still holds what was left out, is gone";
        for (const auto& entry : fs::recursive_directory_iterator(mount_point_))
            EXPECT_FALSE(is_work_entry(entry.path().filename().string())) << entry.path();
    }
}

// Every kind of output onto a disk that keeps no permissions is told once: a file packed or
// not, a new folder and a merge into a folder of the user's; under either umask.
TEST_P(CarriedDisk, EveryKindOfOutputTellsOnceThatTheDiskKeepsNoPermissions) {
    struct TKind {
        const char* what;
        bool folder;
        bool merge;
        std::vector<unsigned char> bytes;
    };
    const TKind kinds[] = {
        {"a packed file", false, false, repetitive(300000)},
        {"a file not packed", false, false, noise(300000)},
        {"a new folder", true, false, noise(3000)},
        {"a merge", true, true, noise(3000)},
    };
    // A disk that keeps modes has no mount umask to try, and nothing to tell.
    const bool keeps_modes = GetParam().keeps_modes();
    for (const char* umask : {"022", "077"}) {
        SCOPED_TRACE(std::string("umask ") + umask);
        if (keeps_modes && std::string(umask) != "022")
            break;
        if (std::string(umask) != "022")
            Remount(umask);
        for (const TKind& kind : kinds) {
            SCOPED_TRACE(kind.what);
            const std::string source = stick_ + "/" + (kind.folder ? "Album" : "data.bin");
            if (kind.folder) {
                fs::create_directories(source);
                write_bytes(source + "/photo.jpg", kind.bytes);
            } else {
                write_bytes(source, kind.bytes);
            }
            TString path = wide(source), key(KEY), err, none;
            ASSERT_TRUE(encrypt_file(none, path, key, 'S', false, err, true, nullptr)) << narrow(err);
            if (kind.merge) {
                fs::create_directories(source);
                write_text(source + "/mine.txt", "mine");
            }
            ui_->boxes.clear();
            TString target, p = path, k(KEY), e;
            ASSERT_TRUE(decrypt_file(target, p, k, false, e, nullptr)) << narrow(e);
            EXPECT_EQ(read_bytes(kind.folder ? source + "/photo.jpg" : source), kind.bytes);
            EXPECT_EQ(boxes_with(*ui_, u"keeps no permissions").size(), keeps_modes ? 0u : 1u);
            fs::remove_all(source);
        }
    }
}

// A single file whose name the disk cannot hold, decrypted from the home disk onto the stick:
// nothing is written there, and the user reads why, by the file's own name.
TEST_P(CarriedDisk, ASingleFileTheDiskCannotNameIsRefusedWithTheReason) {
    // A single file's name is UTF-8 (one that is not cannot be encrypted alone), and ntfs-3g
    // holds every such name.
    const std::string name = "question?.txt";
    if (std::find(GetParam().refused.begin(), GetParam().refused.end(), name) == GetParam().refused.end())
        GTEST_SKIP() << GetParam().what << " holds every name a single file can have";
    for (const bool packed : {false, true}) {
        SCOPED_TRACE(name + (packed ? ", packed" : ", not packed"));
        const std::string source = dir_.path() + "/" + name;
        write_bytes(source, packed ? repetitive(300000) : noise(300000));
        TString path = wide(source), key(KEY), err;
        ASSERT_TRUE(encrypt(path, key, 'S', false, err)) << narrow(err);
        TString to = wide(stick_ + "/"), p = path, k(KEY), e;
        ASSERT_FALSE(decrypt_file(to, p, k, false, e, nullptr));
        const std::string told = narrow(e);
        EXPECT_NE(std::u16string(e.Str_ptr()).find(shown(name)), std::u16string::npos) << told;
        EXPECT_NE(told.find("refuses a character in the name"), std::string::npos) << told;
        EXPECT_EQ(told.find(".zelvane-"), std::string::npos) << told;
        EXPECT_EQ(told.find(".zve-"), std::string::npos) << told;
        EXPECT_TRUE(exists(narrow(path))) << "the container went without its content anywhere";
        EXPECT_EQ(names_in(stick_), std::vector<std::string>{});
        fs::remove(narrow(path));
    }
}

// On a disk that holds any name and keeps modes (the test's own), the same folder comes back
// whole, the container goes, and no box is shown; a file not packed comes back the user's alone.
class HomeDisk : public TWorkJournalTest {};

TEST_F(HomeDisk, TheFolderOfOddNamesComesBackWholeWithoutABox) {
    const std::string source = write_odd_names(dir_.path());
    const auto wanted = tree_of(source);
    TString path = wide(source), key(KEY), err, none;
    ASSERT_TRUE(encrypt_file(none, path, key, 'S', false, err, true, nullptr)) << narrow(err);
    ui_->boxes.clear();
    TString target, p = path, k(KEY), e;
    ASSERT_TRUE(decrypt_file(target, p, k, false, e, nullptr)) << narrow(e);
    EXPECT_EQ(tree_of(source), wanted);
    EXPECT_EQ(ui_->boxes.size(), 0u);
    EXPECT_FALSE(exists(narrow(path)));

    const std::string single = dir_.path() + "/data.bin";
    write_bytes(single, noise(300000));
    TString file = wide(single);
    ASSERT_TRUE(encrypt(file, key, 'S', false, err)) << narrow(err);
    TString q = file, k2(KEY);
    ASSERT_TRUE(decrypt_file(none, q, k2, false, e, nullptr)) << narrow(e);
    struct stat st {};
    ASSERT_EQ(::stat(single.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(ui_->boxes.size(), 0u);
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

// A merge cut at each operation of its whole run, the stick put back on another loop
// device before the next start: the folder is as it was or as merged, no clear entry is left,
// no line waits in the journal, and what is told is only what happened.
TEST_P(CarriedDiskPutBack, AMergeCutAnywhereIsSettledOnceTheStickIsBack) {
    const std::string album = stick_ + "/Album";
    const auto user_folder = [&](bool container) { write_merge_album(album, 8, container); };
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
    const std::vector<std::string> before = tree_snapshot(album);
    TSharedCount whole;
    decrypt_cut_at(0, whole);
    const std::vector<std::string> merged = tree_snapshot(album);
    const long total = *whole.get();
    ASSERT_GT(total, 20);
    for (long n = 1; n <= total; ++n) {
        SCOPED_TRACE("cut at operation " + std::to_string(n) + " of " + std::to_string(total));
        user_folder(false);
        TSharedCount seen;
        decrypt_cut_at(n, seen);
        PutBack();
        (void)sweep_work_files();
        const std::vector<std::string> now = tree_snapshot(album);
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
