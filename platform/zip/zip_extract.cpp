// Extraction of the archive class: everything is checked before anything is written, and what is
// written goes to a private folder first.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include "platform/os/file.h"
#include "platform/os/file_ops.h"
#include "platform/os/folder_at.h"
#include "platform/os/volumes.h"
#include "platform/os/work_paths.h"
#include "platform/zip/entry_extents.h"
#include "platform/zip/entry_modes.h"
#include "platform/zip/entry_names.h"
#include "platform/zip/entry_reader.h"
#include "platform/zip/private_folder.h"
#include "platform/zip/tree_merge.h"
#include "platform/zip/zip_file.h"
#include "platform/zip/zip_handle.h"

namespace plat::zip {

namespace {

// Unpacked content is written in pieces of this size: the checksum then reads what was just
// inflated from the cache, and a large file takes few writes. (Pieces of a megabyte made the
// kernel's copy several times slower in a process that had just written much.)
constexpr uint64_t UNPACK_PIECE = uint64_t{256} * 1024;

struct TPlanned {
    uint64_t index = 0;
    std::vector<std::string> parts;
    bool folder = false;
    time_t mtime = 0;
};

// Why an entry may not be unpacked at all, or empty when it may.
std::string refusal(const TZipEntry& entry) {
    if (entry.is_link)
        return "link entry";
    if (entry.is_special)
        return "entry that is neither a file nor a folder";
    if (entry.is_encrypted)
        return "encrypted entry";
    if (!entry.is_folder && zip_compression_method_supported(entry.method, 0) == 0)
        return "entry with compression method " + std::to_string(entry.method);
    return {};
}

// Makes the folder path, which may exist already as a folder made by an earlier entry.
TZipResult make_entry_folder(const std::string& path, const std::string& entry_name) {
    if (mkdir(path.c_str(), UNPACKED_FOLDER_MODE) == 0)
        return {};
    const int err = errno;
    struct stat st;
    if (err == EEXIST && lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return {};
    return TZipResult::Fail("cannot create the folder of the entry " + entry_name + ": " + std::strerror(err));
}

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Unpacking leaves this much of the volume free: a small archive can claim far more than it
// is worth, and a disk filled to the last byte stops the rest of the system too.
constexpr uint64_t RESERVE_CAP = 1ull << 30;
constexpr uint64_t RESERVE_PARTS = 20; // 5%

// The sizes the archive gives its entries must fit in the free space where they go, less the
// reserve, or the archive is refused before a byte is written.
TZipResult room_for(const std::string& dest, const std::vector<TZipEntry>& entries, const std::string& archive) {
    uint64_t needed = 0;
    for (const TZipEntry& entry : entries)
        if (!entry.is_folder)
            needed = entry.size > UINT64_MAX - needed ? UINT64_MAX : needed + entry.size;
    uint64_t free = 0, size = 0;
    bool known = false, size_known = false;
    if (const std::optional<plat::os::TVolume> volume = plat::os::volume_of_path(dest)) {
        known = bool(plat::os::volume_free_space(*volume, free));
        size_known = bool(plat::os::volume_size(*volume, size));
    }
    struct statvfs vfs {};
    if ((!known || !size_known) && ::statvfs(dest.c_str(), &vfs) == 0) {
        if (!known)
            free = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
        if (!size_known)
            size = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
        known = size_known = true;
    }
    if (!known)
        return {};
    const uint64_t reserve = size_known ? std::min(RESERVE_CAP, size / RESERVE_PARTS) : 0;
    if (needed <= free && free - needed >= reserve)
        return {};
    return TZipResult::Fail("not enough room on the disk to unpack " + archive + ": its content needs " +
                            std::to_string(needed) + " bytes, but only " + std::to_string(free) + " are free in " +
                            dest + ", of which " + std::to_string(reserve) + " must stay free");
}

// The planned folders, the deepest first: what is done to a folder after its contents are
// in place (its time, its bits) must not be undone by what goes in below it.
std::vector<const TPlanned*> deepest_first(const std::vector<TPlanned>& plan) {
    std::vector<const TPlanned*> folders;
    for (const TPlanned& p : plan)
        if (p.folder)
            folders.push_back(&p);
    std::stable_sort(folders.begin(), folders.end(),
                     [](const TPlanned* a, const TPlanned* b) { return a->parts.size() > b->parts.size(); });
    return folders;
}

// The stored permission bits, once everything is in place below dest: files first, then folders
// from the deepest up, so that a folder that is to be read-only is given its bits when nothing
// more goes into it.
TZipResult give_modes(const std::string& dest, const std::vector<TPlanned>& plan,
                      const std::vector<TZipEntry>& entries) {
    for (const TPlanned& p : plan)
        if (!p.folder)
            if (TZipResult r = set_unpacked_mode(dest + "/" + join_parts(p.parts, p.parts.size()),
                                                 restored_mode(entries[p.index]), false);
                !r)
                return r;
    const std::vector<const TPlanned*> folders = deepest_first(plan);
    for (const TPlanned* p : folders)
        if (TZipResult r = set_unpacked_mode(dest + "/" + join_parts(p->parts, p->parts.size()),
                                             restored_mode(entries[p->index]), true);
            !r)
            return r;
    return {};
}

// How many folders an entry's path makes: all its parts for a folder, all but the last for
// a file.
size_t folder_count(const TPlanned& p) { return p.folder ? p.parts.size() : p.parts.size() - 1; }

// Every entry judged before the first byte is written: what may not be unpacked, a name
// that leaves the destination, an entry stored twice, a name that is a file in one entry
// and a folder in another.
TZipResult plan_entries(const std::vector<TZipEntry>& entries, const std::string& archive,
                        std::vector<TPlanned>& plan) {
    std::map<std::string, bool> seen; // path -> is a folder
    for (uint64_t i = 0; i < entries.size(); ++i) {
        const TZipEntry& entry = entries[i];
        std::string why = refusal(entry);
        TPlanned planned{i, {}, entry.is_folder, entry.mtime};
        if (why.empty() && confined_parts(entry.name, planned.parts, why, !entry.made_on_unix)) {
            const auto [at, fresh] = seen.emplace(join_parts(planned.parts, planned.parts.size()), entry.is_folder);
            if (!fresh && !(at->second && entry.is_folder))
                why = "entry stored twice";
        }
        if (!why.empty())
            return TZipResult::Fail(
                std::string("refused ").append(why).append(" \"").append(entry.name).append("\" in ").append(archive));
        plan.push_back(std::move(planned));
    }
    for (const TPlanned& p : plan)
        for (size_t k = 1; k < p.parts.size(); ++k)
            if (const auto at = seen.find(join_parts(p.parts, k)); at != seen.end() && !at->second)
                return TZipResult::Fail("refused entry stored both as a file and as a folder \"" +
                                        entries[p.index].name + "\" in " + archive);
    return {};
}

// Folder times last, deepest first, since writing into a folder changes its time.
void give_folder_times(const std::string& work, const std::vector<TPlanned>& plan) {
    for (const TPlanned* p : deepest_first(plan)) {
        const timespec times[2] = {{0, UTIME_NOW}, {p->mtime, 0}};
        utimensat(AT_FDCWD, (work + "/" + join_parts(p->parts, p->parts.size())).c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
}

// Every folder made holds entries that must reach the disk with it, the implied ones too.
TZipResult sync_folders(const std::string& work, const std::vector<TPlanned>& plan, const std::string& dest) {
    std::set<std::string> made;
    for (const TPlanned& p : plan)
        for (size_t k = 1; k <= folder_count(p); ++k)
            made.insert(join_parts(p.parts, k));
    for (const std::string& folder : made)
        if (plat::os::TOsResult r = plat::os::sync_dir(std::string(work).append("/").append(folder)); !r)
            return TZipResult::Fail("cannot extract into " + dest + ": " + r.message);
    return {};
}

} // namespace

TZipResult TZipFile::CheckApart() {
    if (read_sourcE)
        return check_entries_apart(*read_sourcE, archivE);
    plat::os::TFile file;
    if (plat::os::TOsResult r = file.open(archivE, "rb"); !r)
        return TZipResult::Fail("cannot read the ZIP file " + archivE + ": " + r.message);
    const int64_t size = file.size();
    const TZipReadSource source{size > 0 ? static_cast<uint64_t>(size) : 0, [&file](uint64_t at, void* to, size_t n) {
                                    return file.seek(static_cast<int64_t>(at)) && file.read(to, n) == n;
                                }};
    return check_entries_apart(source, archivE);
}

TZipResult TZipFile::Unpack(uint64_t index, const std::string& path, plat::os::TFile* into) {
    const TZipEntry& entry = entrieS[index];
    plat::os::TFile made;
    plat::os::TFile& out = into ? *into : made;
    if (!into)
        if (plat::os::TOsResult r = out.open_flags(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, UNPACKED_FILE_MODE);
            !r)
            return TZipResult::Fail("cannot create the file of the entry " + entry.name + ": " + r.message);
    // The disk space is reserved at once where the file system can: the kernel then spends
    // less on each write. The size of the file still grows with what is written.
    if (entry.size > 0)
        (void)fallocate(out.fd(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(entry.size));
    // The file is flushed to the disk when complete; it goes there while it is written.
    out.set_write_behind(true);
    TEntryReader in(handlE->archive, index, entry);
    std::vector<unsigned char> buffer(std::clamp<uint64_t>(entry.size, 4096, UNPACK_PIECE));
    std::string failure;
    for (;;) {
        size_t n = 0;
        if (TZipResult r = in.Read(buffer.data(), buffer.size(), n); !r) {
            failure = r.message;
            break;
        }
        if (n == 0)
            break;
        if (out.write(buffer.data(), n) != n) {
            failure = plat::os::last_error_text(plat::os::last_error());
            break;
        }
    }
    // On the disk itself before it can take the place of anything: the caller erases the
    // container once the result is in place.
    if (failure.empty()) {
        if (plat::os::TOsResult r = out.sync(); !r)
            failure = r.message;
    }
    if (failure.empty()) {
        const timespec times[2] = {{0, UTIME_NOW}, {entry.mtime, 0}};
        futimens(out.fd(), times);
    }
    if (!into)
        if (plat::os::TOsResult r = out.close(); !r && failure.empty())
            failure = r.message;
    if (!failure.empty())
        return TZipResult::Fail("cannot extract the entry " + entry.name + ": " + failure);
    return {};
}

TZipResult TZipFile::ExtractAll(const std::string& dest, const TDiscardFile& discard, TExisting existing) {
    if (!handlE || modE != TMode::Read)
        return TZipResult::Fail("no archive is open for reading");
    // The destination is the caller's choice and may be reached through a link (a documents
    // folder often is); only what the archive names is confined.
    struct stat st;
    if (stat(dest.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return TZipResult::Fail("not a folder: " + dest);
    std::vector<TPlanned> plan;
    if (TZipResult r = plan_entries(entrieS, archivE, plan); !r)
        return r;
    if (TZipResult r = CheckApart(); !r)
        return r;
    if (TZipResult r = room_for(dest, entrieS, archivE); !r)
        return r;
    TPrivateFolder work(discard);
    if (TZipResult r = work.Make(dest); !r)
        return r;
    for (const TPlanned& p : plan) {
        for (size_t k = 1; k <= folder_count(p); ++k)
            if (TZipResult r = make_entry_folder(work.Path() + "/" + join_parts(p.parts, k), entrieS[p.index].name); !r)
                return r;
        if (!p.folder)
            if (TZipResult r = Unpack(p.index, work.Path() + "/" + join_parts(p.parts, p.parts.size())); !r)
                return r;
    }
    give_folder_times(work.Path(), plan);
    if (TZipResult r = sync_folders(work.Path(), plan, dest); !r)
        return r;
    if (TZipResult r = move_unpacked(work.Path(), dest, existing); !r)
        return r;
    work.Remove();
    return give_modes(dest, plan, entrieS);
}

TZipResult TZipFile::ExtractSoleFile(const std::string& target, const TDiscardFile& discard) {
    if (!handlE || modE != TMode::Read)
        return TZipResult::Fail("no archive is open for reading");
    if (entrieS.size() != 1 || entrieS[0].is_folder || !refusal(entrieS[0]).empty())
        return TZipResult::Fail("the ZIP file " + archivE + " does not hold exactly one file");
    struct stat st;
    if (lstat(target.c_str(), &st) == 0)
        return TZipResult::Fail("cannot extract to " + target + ": it already exists");
    if (TZipResult r = room_for(folder_of(target), entrieS, archivE); !r)
        return r;
    TPrivateFolder work(discard);
    if (TZipResult r = work.Make(folder_of(target)); !r)
        return r;
    // Where the file system allows, the file has no name until it is complete and flushed: a
    // kill before then leaves nothing of it at all.
    plat::os::TFile unnamed;
    bool unsupported = false;
    const std::string shown = work.Path() + "/file";
    if (plat::os::TOsResult u = plat::os::open_unnamed(work.Path(), shown, unnamed, unsupported); u) {
        // Whatever stops the unpacking, what was written gets a name in the private folder, so
        // that removing the folder erases it like any unpacked file.
        const auto give_up = [&](TZipResult why) {
            (void)plat::os::link_unnamed(unnamed, shown);
            (void)unnamed.close();
            return why;
        };
        if (TZipResult r = Unpack(0, shown, &unnamed); !r)
            return give_up(r);
        if (::fstat(unnamed.fd(), &st) != 0)
            return give_up(TZipResult::Fail("cannot extract to " + target + ": " + std::strerror(errno)));
        plat::os::work_path_named(target, st.st_dev, st.st_ino);
        if (plat::os::TOsResult l = plat::os::link_unnamed(unnamed, target); !l)
            return give_up(TZipResult::Fail(
                "cannot move the unpacked " + target + " into place: " +
                (l.code == plat::os::ERROR_ALREADY_EXISTS ? std::string("it already exists") : l.message)));
        (void)unnamed.close();
        work.Remove();
        return {};
    } else if (!unsupported) {
        return TZipResult::Fail("cannot create the file of the entry " + entrieS[0].name + ": " + u.message);
    }
    if (TZipResult r = Unpack(0, shown); !r)
        return r;
    if (TZipResult r = work.MoveOut({{"file", target}}); !r)
        return r;
    work.Remove();
    return {};
}

} // namespace plat::zip
