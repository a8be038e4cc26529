// Extraction of the archive class: everything is checked before anything is written, and what is
// written goes to a private folder first.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/os/file.h"
#include "platform/os/file_faults.h"
#include "platform/os/file_ops.h"
#include "platform/os/file_system_sync.h"
#include "platform/os/volumes.h"
#include "platform/os/work_paths.h"
#include "platform/os/worker_pool.h"
#include "platform/zip/block_deflate.h"
#include "platform/zip/entry_extents.h"
#include "platform/zip/entry_modes.h"
#include "platform/zip/entry_names.h"
#include "platform/zip/entry_reader.h"
#include "platform/zip/entry_times.h"
#include "platform/zip/folder_cursor.h"
#include "platform/zip/packed_entry.h"
#include "platform/zip/piece_writer.h"
#include "platform/zip/private_folder.h"
#include "platform/zip/tree_merge.h"
#include "platform/zip/unpack_plan.h"
#include "platform/zip/zip_file.h"
#include "platform/zip/zip_handle.h"

namespace plat::zip {

namespace {

// Unpacked content is written in pieces of this size: the checksum then reads what was just
// inflated from the cache, and a large file takes few writes. (Pieces of a megabyte made the
// kernel's copy several times slower in a process that had just written much.)
constexpr uint64_t UNPACK_PIECE = uint64_t{256} * 1024;

// Pieces go to the writing thread this large, so that it seldom waits to be woken; it
// writes them in pieces of UNPACK_PIECE.
constexpr uint64_t HANDED_PIECE = uint64_t{4} << 20;

// A file that is flushed when complete is flushed along the way each time this much more is
// written: a virtual disk that takes writes into its host's memory otherwise empties all of
// it at the final flush, which then takes as long again as the writing.
constexpr size_t FLUSH_EVERY = size_t{32} << 20;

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
// reserve, or the archive is refused before a byte is written. The message names `shown`, the
// folder the user unpacks into, which dest (often a work folder made inside it) shares its
// file system with.
TZipResult room_for(const std::string& dest, const std::string& shown, const std::vector<TZipEntry>& entries,
                    const std::string& archive) {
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
                            shown + ", of which " + std::to_string(reserve) + " must stay free");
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
    // The files on every core: a tree of many small files spends as long here as in writing
    // them. The first failure in the plan's order is the one told.
    std::vector<const TPlanned*> files;
    for (const TPlanned& p : plan)
        if (!p.folder)
            files.push_back(&p);
    std::vector<TZipResult> given(files.size());
    plat::os::TWorkerPool(plat::os::worker_count()).Run(files.size(), [&](size_t i) {
        given[i] = set_unpacked_mode(dest + "/" + join_parts(files[i]->parts, files[i]->parts.size()),
                                     restored_mode(entries[files[i]->index]), false);
    });
    for (TZipResult& r : given)
        if (!r)
            return std::move(r);
    const std::vector<const TPlanned*> folders = deepest_first(plan);
    for (const TPlanned* p : folders)
        if (TZipResult r = set_unpacked_mode(dest + "/" + join_parts(p->parts, p->parts.size()),
                                             restored_mode(entries[p->index]), true);
            !r)
            return r;
    return {};
}

// Every entry judged before the first byte is written: what may not be unpacked, a name
// that leaves the destination or that the system cannot take, an entry stored twice, a name
// that is a file in one entry and a folder in another.
TZipResult plan_entries(const std::vector<TZipEntry>& entries, const std::string& archive, TUnpackPlan& tree,
                        std::vector<TPlanned>& plan) {
    for (uint64_t i = 0; i < entries.size(); ++i) {
        const TZipEntry& entry = entries[i];
        std::string why = refusal(entry);
        TPlanned planned{i, {}, entry.is_folder, entry.mtime};
        if (why.empty() && confined_parts(entry.name, planned.parts, why, !entry.made_on_unix))
            why = tree.Add(i, entry, planned.parts);
        if (!why.empty())
            return TZipResult::Fail(std::string("refused ")
                                        .append(why)
                                        .append(" \"")
                                        .append(shown_name(entry.name))
                                        .append("\" in ")
                                        .append(archive));
        plan.push_back(std::move(planned));
    }
    return {};
}

// The longest name part the file system under dest takes.
size_t name_max_at(const std::string& dest) {
    const long n = ::pathconf(dest.c_str(), _PC_NAME_MAX);
    return n > 0 ? static_cast<size_t>(n) : NAME_MAX;
}

// Folder times last, deepest first, since writing into a folder changes its time.
void give_folder_times(const std::string& work, const std::vector<TPlanned>& plan) {
    for (const TPlanned* p : deepest_first(plan)) {
        const timespec times[2] = {{0, UTIME_NOW}, {p->mtime, 0}};
        utimensat(AT_FDCWD, (work + "/" + join_parts(p->parts, p->parts.size())).c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
}

// Everything unpacked reaches the disk before it can take the place of anything, in one
// flush of the file system rather than one for each file and folder.
TZipResult sync_unpacked(const std::string& work, const TUnpackPlan& tree, const std::string& dest) {
    const int fd = ::open(work.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return TZipResult::Fail("cannot extract into " + dest + ": cannot open " + work + ": " + std::strerror(errno));
    const plat::os::TOsResult r = plat::os::sync_file_system(fd, work, tree.Nodes().size(), [&](size_t i) {
        return i == 0 ? work : std::string(work).append("/").append(tree.PathOf(static_cast<uint32_t>(i)));
    });
    ::close(fd);
    if (!r)
        return TZipResult::Fail("cannot extract into " + dest + ": " + r.message);
    return {};
}

// The folder unpacked into is the folder the archive was made of: it gets that folder's time.
void give_folder_time(const std::string& dest, std::optional<time_t> mtime) {
    if (!mtime)
        return;
    const timespec times[2] = {{0, UTIME_OMIT}, {*mtime, 0}};
    utimensat(AT_FDCWD, dest.c_str(), times, 0);
}

// The name of the entry that a node of the tree stands for, or that first reached it.
const std::string& name_of(const TUnpackNode& node, const std::vector<TZipEntry>& entries) {
    return entries[node.entry >= 0 ? static_cast<uint64_t>(node.entry) : node.reached_by].name;
}

TZipResult make_unpacked_folder(int parent, const TUnpackNode& node, const std::vector<TZipEntry>& entries) {
    if (parent >= 0 && ::mkdirat(parent, node.name.c_str(), UNPACKED_FOLDER_MODE) == 0)
        return {};
    return TZipResult::Fail("cannot create the folder of the entry " + shown_name(name_of(node, entries)) + ": " +
                            std::strerror(errno));
}

TZipResult open_unpacked_file(int parent, const TUnpackNode& node, const std::string& shown, const TZipEntry& entry,
                              plat::os::TFile& out) {
    if (parent < 0)
        return TZipResult::Fail("cannot create the file of the entry " + entry.name + ": " + std::strerror(errno));
    if (plat::os::TOsResult r = out.open_at(parent, node.name, shown,
                                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, UNPACKED_FILE_MODE);
        !r)
        return TZipResult::Fail("cannot create the file of the entry " + entry.name + ": " + r.message);
    return {};
}

// Entries up to this much of compressed data are read whole and written on another thread.
constexpr zip_uint64_t PACKED_MOST = zip_uint64_t{4} << 20;

// The entry's data as stored, when it is small, stored or deflated, and has its checksum;
// false leaves it to be read as a stream.
bool read_packed(zip_t* archive, uint64_t index, const TZipEntry& entry, std::vector<unsigned char>& packed) {
    zip_stat_t st;
    if (!entry.crc_known || (entry.method != 0 && entry.method != 8) || zip_stat_index(archive, index, 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_COMP_SIZE) || st.comp_size > PACKED_MOST)
        return false;
    zip_file_t* file = zip_fopen_index(archive, index, ZIP_FL_COMPRESSED);
    if (!file)
        return false;
    packed.resize(st.comp_size);
    const zip_int64_t n = packed.empty() ? 0 : zip_fread(file, packed.data(), packed.size());
    zip_fclose(file);
    return n >= 0 && static_cast<zip_uint64_t>(n) == st.comp_size;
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

// Found once in the archive's own directories, and used only where they agree with the
// library on the entry; anything else leaves the entry to be read through the library, which
// tells what is wrong with it.
TSharedData TZipFile::SharedData(uint64_t index) {
    const TZipEntry& entry = entrieS[index];
    // On one thread the segments are inflated one after another, as a stream.
    if (!read_sourcE || !read_sourcE->shared || entry.method != ZIP_CM_DEFLATE || !entry.crc_known ||
        segments_of(entry.size) < 2 || plat::os::worker_count() < 2)
        return {};
    // The directories are read through the shared reader too: the library's reader reads
    // ahead of where it was last asked, which these reads would only take elsewhere.
    const TArchiveReadAt* const shared = read_sourcE->shared;
    const TZipReadSource direct{read_sourcE->size, [shared](uint64_t at, void* to, size_t n) {
                                    return shared->ReadAt(at, static_cast<unsigned char*>(to), n);
                                }};
    if (!places_reaD) {
        places_reaD = true;
        if (!entry_places(direct, placeS) || placeS.size() != entrieS.size())
            placeS.clear();
    }
    zip_stat_t st;
    uint64_t at = 0;
    if (index >= placeS.size() || placeS[index].name != entry.name ||
        zip_stat_index(handlE->archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_COMP_SIZE) ||
        st.comp_size != placeS[index].packed || !entry_data_at(direct, placeS[index], at))
        return {};
    return {shared, at};
}

std::string TZipFile::CopyOut(uint64_t index, plat::os::TFile& out, bool durable) {
    const TZipEntry& entry = entrieS[index];
    TEntryReader in(handlE->archive, index, entry, SharedData(index));
    // Two buffers taken in turn: a piece read into one is written while the next is read
    // into the other. They are not cleared: an entry inflated in segments is handed out where
    // it was inflated and never touches them, and a page first touched costs far more than
    // filling it.
    const size_t room = std::clamp<uint64_t>(entry.size, 4096, HANDED_PIECE);
    const std::unique_ptr<unsigned char[]> buffers[2] = {std::make_unique_for_overwrite<unsigned char[]>(room),
                                                         std::make_unique_for_overwrite<unsigned char[]>(room)};
    TPieceWriter writer(out, UNPACK_PIECE, durable ? FLUSH_EVERY : 0);
    for (size_t k = 0;; ++k) {
        size_t n = 0;
        const unsigned char* piece = nullptr;
        unsigned char* const buffer = buffers[k % 2].get();
        if (TZipResult r = in.Next(buffer, room, piece, n); !r) {
            // A write that failed came before the damage found in a later piece.
            const std::string written = writer.Finish();
            return written.empty() ? r.message : written;
        }
        if (n == 0 || !writer.Post(piece, n))
            break;
    }
    return writer.Finish();
}

TZipResult TZipFile::Unpack(uint64_t index, const std::string& path, plat::os::TFile* into, bool durable) {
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
    std::string failure = CopyOut(index, out, durable);
    // On the disk itself before it can take the place of anything: the caller erases the
    // container once the result is in place. A caller that unpacks many files flushes them
    // all at once; what is buffered is written before the time is set all the same.
    if (failure.empty()) {
        if (plat::os::TOsResult r = durable ? out.sync() : out.flush(); !r)
            failure = r.message;
    }
    if (failure.empty()) {
        const timespec times[2] = {{0, UTIME_NOW}, {entry.mtime, 0}};
        futimens(out.fd(), times);
    }
    // A file unpacked alone (the archive of a single file) ends with the owner's bits its entry
    // stored, as a folder's files do, given through the descriptor it was written by; a folder's
    // files get theirs once the whole tree is in place.
    if (failure.empty() && !into && ::fchmod(out.fd(), restored_mode(entry)) != 0)
        failure = std::string("cannot set its permissions: ") + std::strerror(errno);
    if (!into)
        if (plat::os::TOsResult r = out.close(); !r && failure.empty())
            failure = r.message;
    if (!failure.empty())
        return TZipResult::Fail("cannot extract the entry " + entry.name + ": " + failure);
    return {};
}

// Each folder made once, from its parent's descriptor, and each file made there, in the order
// of the tree, which for an archive of ours is the order it was packed in. Small entries are
// read here and written on every core; a large one is written here, its inflating shared out
// by its reader where the archive allows.
TZipResult TZipFile::UnpackTree(const TUnpackPlan& tree, const std::string& root) {
    const int root_fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (root_fd < 0)
        return TZipResult::Fail("cannot open " + root + ": " + std::strerror(errno));
    TZipResult result;
    {
        TFolderCursor cursor(root_fd, tree);
        // With test faults in force the writes come one after another, in the order they see.
        TWriteQueue writes(plat::os::file_faults() ? 1 : plat::os::worker_count());
        for (const uint32_t id : tree.PreOrder()) {
            const TUnpackNode& node = tree.Nodes()[id];
            const int parent = cursor.Open(node.parent);
            if (node.folder) {
                result = make_unpacked_folder(parent, node, entrieS);
            } else {
                std::string shown = std::string(root).append("/").append(tree.PathOf(id));
                const auto index = static_cast<uint64_t>(node.entry);
                std::vector<unsigned char> packed;
                const bool whole = parent >= 0 && read_packed(handlE->archive, index, entrieS[index], packed);
                // A small file is made by the thread that writes it, from a descriptor of its
                // folder of its own: the cursor moves on and lets go of the folders it leaves.
                if (whole)
                    if (TOwnedFd folder(::fcntl(parent, F_DUPFD_CLOEXEC, 0)); folder.Get() >= 0) {
                        writes.Post(
                            {&entrieS[index], std::move(packed), {}, std::move(folder), node.name, std::move(shown)});
                        if (writes.Failed())
                            break;
                        continue;
                    }
                plat::os::TFile out;
                result = open_unpacked_file(parent, node, shown, entrieS[index], out);
                if (result && whole) {
                    writes.Post({&entrieS[index], std::move(packed), std::move(out), {}, {}, {}});
                } else {
                    if (result)
                        result = Unpack(index, shown, &out, false);
                    if (plat::os::TOsResult r = out.close(); !r && result)
                        result = TZipResult::Fail("cannot extract the entry " + entrieS[index].name + ": " + r.message);
                }
            }
            if (!result || writes.Failed())
                break;
        }
        if (TZipResult written = writes.Finish(); result)
            result = std::move(written);
    }
    ::close(root_fd);
    return result;
}

TZipResult TZipFile::ExtractAll(const std::string& dest, const TDiscardFile& discard, TExisting existing) {
    if (!handlE || modE != TMode::Read)
        return TZipResult::Fail("no archive is open for reading");
    // The destination is the caller's choice and may be reached through a link (a documents
    // folder often is); only what the archive names is confined.
    struct stat st;
    if (stat(dest.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return TZipResult::Fail("not a folder: " + dest);
    // Every path is written below the private folder first, and must fit there.
    TUnpackPlan tree(TPrivateFolder::PathLength(dest) + 1, name_max_at(dest));
    std::vector<TPlanned> plan;
    if (TZipResult r = plan_entries(entrieS, archivE, tree, plan); !r)
        return r;
    if (TZipResult r = CheckApart(); !r)
        return r;
    if (TZipResult r = room_for(dest, folder_of(dest), entrieS, archivE); !r)
        return r;
    TPrivateFolder work(discard);
    if (TZipResult r = work.Make(dest); !r)
        return r;
    if (TZipResult r = UnpackTree(tree, work.Path()); !r)
        return r;
    give_folder_times(work.Path(), plan);
    if (TZipResult r = sync_unpacked(work.Path(), tree, dest); !r)
        return r;
    if (TZipResult r = move_unpacked(work.Path(), dest, existing); !r)
        return r;
    work.Remove();
    TZipResult r = give_modes(dest, plan, entrieS);
    give_folder_time(dest, stored_folder_time(handlE->archive));
    return r;
}

TZipResult TZipFile::ExtractSoleFile(const std::string& target, const TDiscardFile& discard, bool work_name) {
    if (!handlE || modE != TMode::Read)
        return TZipResult::Fail("no archive is open for reading");
    if (entrieS.size() != 1 || entrieS[0].is_folder || !refusal(entrieS[0]).empty())
        return TZipResult::Fail("the ZIP file " + archivE + " does not hold exactly one file");
    struct stat st;
    if (lstat(target.c_str(), &st) == 0)
        return TZipResult::Fail("cannot extract to " + target + ": it already exists");
    if (TZipResult r = room_for(folder_of(target), folder_of(target), entrieS, archivE); !r)
        return r;
    TPrivateFolder work(discard);
    if (TZipResult r = work.Make(folder_of(target)); !r)
        return r;
    // Written under a name in the private folder, which the journal knows before a byte goes
    // in: whatever a kill leaves of it, the next start finds and overwrites. It gets its own
    // name only once it is complete and on the disk.
    const std::string written = work.Path() + "/file";
    if (TZipResult r = Unpack(0, written); !r)
        return r;
    if (lstat(written.c_str(), &st) != 0)
        return TZipResult::Fail("cannot extract to " + target + ": " + std::strerror(errno));
    // Under a work name the next start erases the file until the caller moves it on; under its
    // own name nothing in the journal may name it any more, or a kill right after the rename
    // would have the next start erase the result.
    if (work_name)
        plat::os::work_path_named(target, st.st_dev, st.st_ino);
    else
        plat::os::work_path_gone(target);
    if (plat::os::TOsResult r = plat::os::rename_no_replace(written, target); !r)
        return TZipResult::Fail(
            "cannot move the unpacked " + target + " into place: " +
            (r.code == plat::os::ERROR_ALREADY_EXISTS ? std::string("it already exists") : r.message));
    if (plat::os::TOsResult r = plat::os::sync_dir_of(target); !r) {
        // Not known to be on the disk under its name: it goes back to be erased with the rest.
        (void)plat::os::rename_no_replace(target, written);
        return TZipResult::Fail("cannot move the unpacked " + target + " into place: " + r.message);
    }
    work.Remove();
    return {};
}

} // namespace plat::zip
