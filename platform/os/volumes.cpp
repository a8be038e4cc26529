/*
 * Presents Linux mounts as lettered drives. parse_mountinfo turns the kernel's mount list into a
 * table, with the home folder first and removable-media mounts after it, and gives provisional
 * letters; keep_volume_letters then swaps in the letters remembered by UUID in the settings store.
 * volume_table does both on every call unless a table has been injected, and the lookups by letter
 * and path work on its result. The size, space and serial queries take one volume and ask the file
 * system only for what that volume does not already carry.
 */
#include "platform/os/volumes.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/os/settings_store.h"
#include "platform/os/state_resets.h"
#include "platform/os/user_dirs.h"

namespace plat::os {

namespace {

std::mutex tablE_mutex;
// Empty optional: the real mounts are read. An empty vector is a table too, one without drives.
// Guarded by the mutex above.
std::optional<std::vector<TVolume>> injected_tablE;
[[maybe_unused]] const bool table_reset = add_state_reset([] { set_volume_table(std::nullopt); });

// Mount points escape blanks, tabs, line feeds and backslashes as octal.
std::string unescape(std::string_view field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // Needs three characters after the backslash: \040 gives 4 * 8 = 32, a blank. Anything
        // that is not three octal digits is copied unchanged.
        if (field[i] == '\\' && i + 3 < field.size()) {
            int v = 0;
            bool octal = true;
            for (size_t k = 1; k <= 3; ++k) {
                char c = field[i + k];
                if (c < '0' || c > '7')
                    octal = false;
                v = v * 8 + (c - '0');
            }
            if (octal) {
                out += static_cast<char>(v);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// Compares whole items between commas, so "ro" is not found in "rw,errors=remount-ro".
bool has_option(std::string_view options, std::string_view wanted) {
    size_t start = 0;
    while (start <= options.size()) {
        size_t comma = options.find(',', start);
        std::string_view option =
            options.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (option == wanted)
            return true;
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return false;
}

bool below(const std::string& path, const std::string& folder) {
    // The root already ends in its slash, so the test for a slash after the folder's name would
    // fail for it.
    if (folder == "/")
        return path.size() > 1 && path[0] == '/';
    // The slash test keeps "/media/ann2" from counting as below "/media/ann".
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

bool is_or_below(const std::string& path, const std::string& folder) { return path == folder || below(path, folder); }

// A mount one level below one of the removable-media folders.
bool is_media_mount(const std::string& mount, const std::string& user) {
    for (const std::string& base : {"/media/" + user, "/run/media/" + user, std::string("/mnt")}) {
        // "/mnt/usb" counts; "/mnt" itself and "/mnt/usb/x" do not.
        if (below(mount, base) && mount.find('/', base.size() + 1) == std::string::npos)
            return true;
    }
    return false;
}

// A file that cannot be read gives "", which callers see as a flag that is not set.
std::string first_line(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The file system's name decides first, as network and memory file systems have no disk to look
// up; only then is sysfs asked about the device.
unsigned type_of(const std::string& fs, const std::string& dev_numbers, const std::string& sysfs) {
    static const char* const network[] = {"nfs", "nfs4", "cifs",      "smb3",        "smbfs", "fuse.sshfs", "9p",
                                          "afs", "ceph", "glusterfs", "fuse.rclone", "davfs", "fuse.davfs2"};
    for (const char* n : network)
        if (fs == n)
            return DRIVE_REMOTE;
    if (fs == "iso9660" || fs == "udf")
        return DRIVE_CDROM;
    if (fs == "tmpfs" || fs == "ramfs")
        return DRIVE_RAMDISK;
    // The entry is a symbolic link into the device tree, so ".." below leads to the parent of the
    // real device, not back to dev/block.
    std::string block = sysfs + "/dev/block/" + dev_numbers;
    // A partition has no flag of its own: its disk, one level up, has it.
    for (const std::string& flag : {block + "/removable", block + "/../removable"})
        if (first_line(flag) == "1")
            return DRIVE_REMOVABLE;
    char resolved[PATH_MAX];
    // Some USB disks do not report themselves as removable; the resolved path still shows the bus
    // they hang on.
    if (::realpath(block.c_str(), resolved) && std::string(resolved).find("/usb") != std::string::npos)
        return DRIVE_REMOVABLE;
    return DRIVE_FIXED;
}

} // namespace

// Works on text alone apart from the sysfs lookups. For example, "41 28 8:17 / /mnt/usb rw
// shared:5 - vfat /dev/sdb1 rw" gives mount point /mnt/usb, type vfat, device /dev/sdb1 and
// numbers 8:17.
std::vector<TVolume> parse_mountinfo(std::string_view mountinfo, const std::string& home, const std::string& user,
                                     const std::string& sysfs) {
    struct TMount {
        TVolume volume;
        std::string numbers;
    };
    std::vector<TMount> mounts;
    std::istringstream in{std::string(mountinfo)};
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, numbers, root, mount, options, field;
        if (!(fields >> id >> parent >> numbers >> root >> mount >> options))
            continue;
        // The number of optional fields varies, from none upwards; the lone "-" ends them.
        while (fields >> field && field != "-") {
        }
        std::string fs, source, super;
        fields >> fs >> source >> super;
        TMount m;
        m.numbers = numbers;
        m.volume.mount_point = unescape(mount);
        m.volume.device = unescape(source);
        m.volume.fs_type = fs;
        // Either the mount or the file system as a whole can be read-only.
        m.volume.read_only = has_option(options, "ro") || has_option(super, "ro");
        // A later mount on the same point hides the earlier one.
        std::erase_if(mounts, [&](const TMount& old) { return old.volume.mount_point == m.volume.mount_point; });
        mounts.push_back(std::move(m));
    }
    std::vector<TVolume> table;
    // From here on pointers into mounts are kept, so the vector must not change any more.
    const TMount* home_mount = nullptr;
    // The longest mount point holding the home folder wins: with "/" and "/home" mounted,
    // /home/ann lies on "/home".
    for (const TMount& m : mounts)
        if (is_or_below(home, m.volume.mount_point) &&
            (!home_mount || m.volume.mount_point.size() > home_mount->volume.mount_point.size()))
            home_mount = &m;
    if (home_mount) {
        TVolume v = home_mount->volume;
        // The drive starts at the home folder, not at the mount point, which may lie higher up.
        v.root = home;
        v.drive_type = type_of(v.fs_type, home_mount->numbers, sysfs);
        table.push_back(v);
    }
    std::vector<const TMount*> media;
    // A home folder on a media mount is already in the table and must not appear twice.
    for (const TMount& m : mounts)
        if (&m != home_mount && is_media_mount(m.volume.mount_point, user))
            media.push_back(&m);
    // Sorting makes the provisional letters independent of the order of mounting.
    std::sort(media.begin(), media.end(),
              [](const TMount* a, const TMount* b) { return a->volume.mount_point < b->volume.mount_point; });
    for (const TMount* m : media) {
        TVolume v = m->volume;
        v.root = v.mount_point;
        v.drive_type = type_of(v.fs_type, m->numbers, sysfs);
        size_t slash = v.mount_point.rfind('/');
        v.label = v.mount_point.substr(slash + 1);
        table.push_back(v);
    }
    // The first entry gets C, the rest follow up to Z. That is 24 letters; further volumes get 0
    // and are dropped.
    char letter = 'C';
    for (TVolume& v : table)
        v.letter = letter <= 'Z' ? letter++ : 0;
    std::erase_if(table, [](const TVolume& v) { return v.letter == 0; });
    return table;
}

std::vector<TVolume> volume_table() {
    {
        // The lock covers only the injected table; it is released before the slow reading of
        // mounts and devices.
        std::lock_guard<std::mutex> lock(tablE_mutex);
        if (injected_tablE)
            return *injected_tablE;
    }
    std::ifstream in("/proc/self/mountinfo");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<TVolume> table = parse_mountinfo(text.str(), home_folder(), user_name());
    // Must come after parsing, since it replaces letters already given.
    keep_volume_letters(table, uuid_of_device);
    return table;
}

namespace {

constexpr char kLetterKey[] = "Software\\Zelvane\\Volumes";

} // namespace

std::string uuid_of_device(const std::string& device) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Sources such as "tmpfs" or "host:/share" are no device paths and have no UUID here.
    if (device.empty() || device[0] != '/')
        return {};
    const fs::path target = fs::canonical(device, ec);
    if (ec)
        return {};
    // The folder's entries are links named by UUID. Both sides are resolved fully, so a device
    // given through another link still matches. If the folder cannot be opened, the loop has no
    // turns.
    for (const auto& entry : fs::directory_iterator("/dev/disk/by-uuid", ec)) {
        std::error_code link_ec;
        if (fs::canonical(entry.path(), link_ec) == target && !link_ec)
            return entry.path().filename().string();
    }
    return {};
}

// The first volume keeps its letter. The others are placed in two passes, remembered volumes
// before new ones, so that a newcomer cannot take the letter of a volume that is present.
void keep_volume_letters(std::vector<TVolume>& table, const std::function<std::string(const std::string&)>& uuid_of) {
    // Also ensures that front() and begin() + 1 below are valid.
    if (table.size() < 2)
        return;
    // Letter -> the UUID remembered for it.
    std::map<char, std::string> kept;
    for (char l = 'D'; l <= 'Z'; ++l) {
        std::string uuid;
        bool found = false;
        if (read_setting(kLetterKey, std::string(1, l), uuid, found) && found && !uuid.empty())
            kept[l] = uuid;
    }
    std::set<char> taken{table.front().letter};
    std::vector<std::string> uuids(table.size());
    std::vector<bool> placed(table.size(), false);
    for (size_t i = 1; i < table.size(); ++i) {
        uuids[i] = uuid_of(table[i].device);
        // Without a UUID a volume cannot be recognised again, so it waits for the second pass.
        if (uuids[i].empty())
            continue;
        for (const auto& [letter, uuid] : kept)
            if (uuid == uuids[i] && !taken.count(letter)) {
                table[i].letter = letter;
                taken.insert(letter);
                placed[i] = true;
                break;
            }
    }
    for (size_t i = 1; i < table.size(); ++i) {
        if (placed[i])
            continue;
        char letter = 0;
        // Prefers a letter nobody is remembered for. If D belongs to an absent volume and E to a
        // present one, a new volume gets F, and D stays free for its owner's return.
        for (char l = 'D'; l <= 'Z' && !letter; ++l)
            if (!taken.count(l) && !kept.count(l))
                letter = l;
        // Every free letter belongs to an absent volume: the first free one is reused.
        for (char l = 'D'; l <= 'Z' && !letter; ++l)
            if (!taken.count(l))
                letter = l;
        table[i].letter = letter;
        if (!letter)
            continue;
        taken.insert(letter);
        // Replaces the UUID stored for a reused letter. A failed write is ignored: the letter
        // still holds for this table.
        if (!uuids[i].empty())
            (void)write_setting(kLetterKey, std::string(1, letter), uuids[i]);
    }
    std::erase_if(table, [](const TVolume& v) { return v.letter == 0; });
    // The sort starts at the second entry so that the first volume stays in front.
    std::sort(table.begin() + 1, table.end(), [](const TVolume& a, const TVolume& b) { return a.letter < b.letter; });
}

void set_volume_table(std::optional<std::vector<TVolume>> table) {
    std::lock_guard<std::mutex> lock(tablE_mutex);
    injected_tablE = std::move(table);
}

std::optional<TVolume> volume_of_letter(char letter) {
    if (letter >= 'a' && letter <= 'z')
        letter = static_cast<char>(letter - 'a' + 'A');
    for (const TVolume& v : volume_table())
        if (v.letter == letter)
            return v;
    return std::nullopt;
}

// Compares path texts first, which needs no existing file, and the longest matching root wins.
// Only when no root matches are device numbers compared.
std::optional<TVolume> volume_of_path(const std::string& path) {
    std::vector<TVolume> table = volume_table();
    const TVolume* best = nullptr;
    for (const TVolume& v : table)
        if (is_or_below(path, v.root) && (!best || v.root.size() > best->root.size()))
            best = &v;
    if (best)
        return *best;
    struct stat target {};
    // The second attempt needs a path that exists.
    if (::stat(path.c_str(), &target) != 0)
        return std::nullopt;
    for (const TVolume& v : table) {
        struct stat st {};
        // Finds paths outside every root but on the same file system: with home /home/ann as a
        // drive, /home/bob on that file system gives the same drive.
        if (::stat(v.root.c_str(), &st) == 0 && st.st_dev == target.st_dev)
            return v;
    }
    return std::nullopt;
}

bool is_mount_top(const std::string& folder) {
    struct stat own {
    }, above{};
    if (::stat(folder.c_str(), &own) != 0 || !S_ISDIR(own.st_mode) || ::stat((folder + "/..").c_str(), &above) != 0)
        return false;
    // A different device above means a mount starts here. The root folder has no folder above it:
    // its ".." is itself, hence the equal inode.
    return own.st_dev != above.st_dev || own.st_ino == above.st_ino;
}

TOsResult volume_free_space(const TVolume& volume, uint64_t& free_bytes) {
    free_bytes = 0;
    if (!volume.ready)
        return TOsResult::failure(ERROR_NOT_READY, "the drive " + volume.root + " is not ready");
    // A volume that carries its own figure, as an injected one may, is answered without asking the
    // file system.
    if (volume.free_known) {
        free_bytes = volume.free_bytes;
        return TOsResult::success();
    }
    struct statvfs vfs {};
    if (::statvfs(volume.root.c_str(), &vfs) != 0)
        return TOsResult::from_errno(errno, "cannot ask the free space of " + volume.root);
    // f_bavail counts what an ordinary user may still fill, without the blocks reserved for root,
    // in units of f_frsize. The cast comes first so that the product is formed in 64 bits.
    free_bytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    return TOsResult::success();
}

TOsResult volume_size(const TVolume& volume, uint64_t& size_bytes) {
    size_bytes = 0;
    if (!volume.ready)
        return TOsResult::failure(ERROR_NOT_READY, "the drive " + volume.root + " is not ready");
    if (volume.size_known) {
        size_bytes = volume.size_bytes;
        return TOsResult::success();
    }
    struct statvfs vfs {};
    if (::statvfs(volume.root.c_str(), &vfs) != 0)
        return TOsResult::from_errno(errno, "cannot ask the size of " + volume.root);
    // f_blocks is the whole file system, reserved blocks included.
    size_bytes = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    return TOsResult::success();
}

TOsResult volume_information(const TVolume& volume, uint32_t& serial) {
    serial = 0;
    if (!volume.ready)
        return TOsResult::failure(ERROR_NOT_READY, "the drive " + volume.root + " is not ready");
    struct statvfs vfs {};
    if (::statvfs(volume.root.c_str(), &vfs) != 0) {
        TOsResult r = TOsResult::from_errno(errno, "cannot read the volume of " + volume.root);
        // A root that is gone, a missing medium and a read error are all reported as a drive that
        // is not ready; the last error is set again to agree with the changed code.
        if (errno == ENOENT || errno == ENOMEDIUM || errno == EIO) {
            r.code = ERROR_NOT_READY;
            set_last_error(r.code);
        }
        return r;
    }
    uint64_t id = vfs.f_fsid;
    // A serial given with the volume wins unless it is 0. Otherwise the two halves of the 64-bit
    // id are folded together: 0x0000000100000002 gives 2 ^ 1 = 3.
    serial = volume.serial ? volume.serial : static_cast<uint32_t>(id ^ (id >> 32));
    return TOsResult::success();
}

} // namespace plat::os
