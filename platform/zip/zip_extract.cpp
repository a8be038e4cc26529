// Extraction of the archive class: everything is checked before anything is written, and what is
// written goes to a private folder first.
#include <fcntl.h>
#include <sys/stat.h>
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
#include "platform/os/folder_at.h"
#include "platform/os/folder_handle.h"
#include "platform/os/folder_space.h"
#include "platform/os/path_parts.h"
#include "platform/os/work_paths.h"
#include "platform/os/worker_pool.h"
#include "platform/zip/block_deflate.h"
#include "platform/zip/entry_extents.h"
#include "platform/zip/entry_modes.h"
#include "platform/zip/entry_names.h"
#include "platform/zip/entry_reader.h"
#include "platform/zip/entry_times.h"
#include "platform/zip/folder_cursor.h"
#include "platform/zip/merge_preview.h"
#include "platform/zip/packed_entry.h"
#include "platform/zip/piece_writer.h"
#include "platform/zip/private_folder.h"
#include "platform/zip/tree_merge.h"
#include "platform/zip/unheld_names.h"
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

// The sizes the archive gives its entries must fit in the free space of the file system that
// holds `dest`, less the reserve, or the archive is refused before a byte is written. The
// message names `shown`, the folder the user unpacks into; the figures go up with it, for the
// caller to tell its user in its own words.
TZipResult room_for(const plat::os::TFolderHandle& dest, const std::string& shown,
                    const std::vector<TZipEntry>& entries, const std::string& archive) {
    uint64_t needed = 0;
    for (const TZipEntry& entry : entries)
        if (!entry.is_folder)
            needed = entry.size > UINT64_MAX - needed ? UINT64_MAX : needed + entry.size;
    plat::os::TFolderSpace space;
    if (!plat::os::folder_space(dest.fd(), space))
        return {}; // a file system that cannot say is left to tell a full disk when it is one
    const uint64_t reserve = plat::os::unpack_reserve(space.size);
    if (needed <= space.free && space.free - needed >= reserve)
        return {};
    TZipResult r =
        TZipResult::Fail("not enough room on the disk to unpack " + archive + ": its content needs " +
                             std::to_string(needed) + " bytes, but only " + std::to_string(space.free) +
                             " are free in " + shown + ", of which " + std::to_string(reserve) + " must stay free",
                         plat::os::ERROR_DISK_FULL);
    r.no_room = TNoRoom{needed, space.free, reserve, shown};
    return r;
}

// The stored permission bits of the files, given where they were unpacked, in the folder of
// this run's alone: a file's bits do not stop it from being moved into place.
TZipResult give_file_modes(const plat::os::TFolderHandle& work, const TUnpackPlan& tree,
                           const std::vector<TZipEntry>& entries) {
    TFolderCursor cursor(work.fd(), tree);
    for (const uint32_t id : tree.PreOrder()) {
        const TUnpackNode& node = tree.Nodes()[id];
        if (node.folder)
            continue;
        const int parent = cursor.Open(node.parent);
        if (parent < 0 ||
            ::fchmodat(parent, node.name.c_str(), restored_mode(entries[static_cast<uint64_t>(node.entry)]), 0) != 0)
            return TZipResult::Fail("cannot set the permissions of " + work.shown(tree.PathOf(id)) + ": " +
                                    std::strerror(errno));
    }
    return {};
}

// The folders that are to end with bits other than those they were made with, the deepest
// first, each with the entry it was made as: a folder that is to be read-only is given its
// bits only when nothing more goes into it, after the move into place.
struct TFolderMode {
    uint32_t node = 0;
    mode_t mode = 0;
    plat::os::TEntryId made;
};

std::vector<TFolderMode> folder_modes(const plat::os::TFolderHandle& work, const TUnpackPlan& tree,
                                      const std::vector<TZipEntry>& entries) {
    std::vector<TFolderMode> modes;
    TFolderCursor cursor(work.fd(), tree);
    for (const uint32_t id : tree.PreOrder()) {
        const TUnpackNode& node = tree.Nodes()[id];
        if (!node.folder || node.entry < 0)
            continue;
        const mode_t mode = restored_mode(entries[static_cast<uint64_t>(node.entry)]);
        struct stat st {};
        if (mode == UNPACKED_FOLDER_MODE || ::fstat(cursor.Open(id), &st) != 0)
            continue;
        modes.push_back({id, mode, {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}});
    }
    std::stable_sort(modes.begin(), modes.end(), [&tree](const TFolderMode& a, const TFolderMode& b) {
        return tree.Nodes()[a.node].depth > tree.Nodes()[b.node].depth;
    });
    return modes;
}

// Each folder reached from dest one part at a time, never through a link, and changed only
// while it is still the folder unpacked: a folder of the user's that a merge kept keeps its
// own bits, and nothing another user put in its place is touched.
TZipResult give_folder_modes(const plat::os::TFolderHandle& dest, const TUnpackPlan& tree,
                             const std::vector<TFolderMode>& modes) {
    TFolderCursor cursor(dest.fd(), tree);
    for (const TFolderMode& m : modes) {
        const int fd = cursor.Open(m.node);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 ||
            plat::os::TEntryId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)} != m.made)
            continue;
        if (::fchmod(fd, m.mode) != 0)
            return TZipResult::Fail("cannot set the permissions of " + dest.shown(tree.PathOf(m.node)) + ": " +
                                    std::strerror(errno));
    }
    return {};
}

// Every entry judged before the first byte is written: what may not be unpacked, a name
// that leaves the destination or that the system cannot take, an entry stored twice, a name
// that is a file in one entry and a folder in another.
TZipResult plan_entries(const std::vector<TZipEntry>& entries, const std::string& archive, TUnpackPlan& tree) {
    for (uint64_t i = 0; i < entries.size(); ++i) {
        const TZipEntry& entry = entries[i];
        std::string why = refusal(entry);
        std::vector<std::string> parts;
        if (why.empty() && confined_parts(entry.name, parts, why, !entry.made_on_unix))
            why = tree.Add(i, entry, parts);
        if (!why.empty())
            return TZipResult::Fail(std::string("refused ")
                                        .append(why)
                                        .append(" \"")
                                        .append(shown_name(entry.name))
                                        .append("\" in ")
                                        .append(archive));
    }
    return {};
}

// The longest name part the file system under the folder takes.
size_t name_max_at(const plat::os::TFolderHandle& folder) {
    const long n = ::fpathconf(folder.fd(), _PC_NAME_MAX);
    return n > 0 ? static_cast<size_t>(n) : NAME_MAX;
}

// Folder times last, deepest first, since writing into a folder changes its time.
void give_folder_times(const plat::os::TFolderHandle& work, const TUnpackPlan& tree,
                       const std::vector<TZipEntry>& entries) {
    std::vector<uint32_t> folders;
    for (const uint32_t id : tree.PreOrder())
        if (tree.Nodes()[id].folder && tree.Nodes()[id].entry >= 0)
            folders.push_back(id);
    std::stable_sort(folders.begin(), folders.end(),
                     [&tree](uint32_t a, uint32_t b) { return tree.Nodes()[a].depth > tree.Nodes()[b].depth; });
    TFolderCursor cursor(work.fd(), tree);
    for (const uint32_t id : folders) {
        const TUnpackNode& node = tree.Nodes()[id];
        const timespec times[2] = {{0, UTIME_NOW}, {entries[static_cast<uint64_t>(node.entry)].mtime, 0}};
        if (const int parent = cursor.Open(node.parent); parent >= 0)
            (void)::utimensat(parent, node.name.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
}

// Everything unpacked reaches the disk before it can take the place of anything, in one
// flush of the file system rather than one for each file and folder.
TZipResult sync_unpacked(const plat::os::TFolderHandle& work, const TUnpackPlan& tree, const std::string& dest) {
    const plat::os::TOsResult r =
        plat::os::sync_file_system(work.fd(), work.path(), tree.Nodes().size(), [&](size_t i) {
            return i == 0 ? work.path() : work.shown(tree.PathOf(static_cast<uint32_t>(i)));
        });
    if (!r)
        return TZipResult::Fail("cannot extract into " + dest + ": " + r.message, r.code);
    return {};
}

// The folder unpacked into is the folder the archive was made of: it gets that folder's time.
void give_folder_time(const plat::os::TFolderHandle& dest, std::optional<time_t> mtime) {
    if (!mtime)
        return;
    const timespec times[2] = {{0, UTIME_OMIT}, {*mtime, 0}};
    (void)::futimens(dest.fd(), times);
}

// The name of the entry that a node of the tree stands for, or that first reached it.
const std::string& name_of(const TUnpackNode& node, const std::vector<TZipEntry>& entries) {
    return entries[node.entry >= 0 ? static_cast<uint64_t>(node.entry) : node.reached_by].name;
}

// A folder whose name the disk cannot hold is left out, with all it holds.
TZipResult make_unpacked_folder(int parent, uint32_t id, const TUnpackPlan& tree, const std::vector<TZipEntry>& entries,
                                TUnheldTally& left) {
    const TUnpackNode& node = tree.Nodes()[id];
    if (parent >= 0 && ::mkdirat(parent, node.name.c_str(), UNPACKED_FOLDER_MODE) == 0)
        return {};
    const int err = errno;
    if (parent >= 0 && left.Take(id, parent, err))
        return {};
    return TZipResult::Fail("cannot create the folder of the entry " + shown_name(name_of(node, entries)) + ": " +
                                std::strerror(err),
                            plat::os::error_code_from_errno(err));
}

// A file whose name the disk cannot hold is left out: `out` then stays closed.
TZipResult open_unpacked_file(int parent, uint32_t id, const TUnpackPlan& tree, const std::string& shown,
                              const TZipEntry& entry, TUnheldTally& left, plat::os::TFile& out) {
    if (parent < 0)
        return TZipResult::Fail("cannot create the file of the entry " + entry.name + ": " + std::strerror(errno));
    if (plat::os::TOsResult r = out.open_at(parent, tree.Nodes()[id].name, shown,
                                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, UNPACKED_FILE_MODE);
        !r) {
        if (left.Take(id, parent, plat::os::last_errno()))
            return {};
        return TZipResult::Fail("cannot create the file of the entry " + entry.name + ": " + r.message, r.code);
    }
    return {};
}

// What names the work folder for the next start after a kill is on the disk before the first
// clear byte goes in; a journal that cannot be kept stops the unpacking before it begins.
TZipResult journal_kept() {
    if (std::string why; !plat::os::work_paths_durable(why))
        return TZipResult::Fail("the program cannot keep its list of work files (" + why + "): nothing was decrypted");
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

// The unpacked file could not take its name: why, by that name alone (the private folder it
// lies in is nothing the user knows of).
TZipResult not_placed(const plat::os::TOsResult& r, int err, const plat::os::TFolderHandle& folder,
                      const std::string& target) {
    std::string why;
    if (r.code == plat::os::ERROR_ALREADY_EXISTS)
        why = "it already exists";
    else if (name_refused(folder.fd(), err))
        why = "the disk refuses a character in the name";
    else
        why = err != 0 ? std::strerror(err) : r.message;
    return TZipResult::Fail("cannot move the unpacked " + target + " into place: " + why, r.code);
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

plat::os::TOsResult TZipFile::CopyOut(uint64_t index, plat::os::TFile& out, bool durable) {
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
            plat::os::TOsResult written = writer.Finish();
            return written ? plat::os::TOsResult::failure(plat::os::ERROR_INVALID_DATA, r.message) : written;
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
            return TZipResult::Fail("cannot create the file of the entry " + entry.name + ": " + r.message, r.code);
    // The disk space is reserved at once where the file system can: the kernel then spends
    // less on each write. The size of the file still grows with what is written.
    if (entry.size > 0)
        (void)fallocate(out.fd(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(entry.size));
    // The file is flushed to the disk when complete; it goes there while it is written.
    out.set_write_behind(true);
    plat::os::TOsResult failure = CopyOut(index, out, durable);
    // On the disk itself before it can take the place of anything: the caller erases the
    // container once the result is in place. A caller that unpacks many files flushes them
    // all at once; what is buffered is written before the time is set all the same.
    if (failure)
        failure = durable ? out.sync() : out.flush();
    if (failure) {
        const timespec times[2] = {{0, UTIME_NOW}, {entry.mtime, 0}};
        futimens(out.fd(), times);
    }
    if (!into && failure)
        failure = out.close();
    if (!failure)
        return TZipResult::Fail("cannot extract the entry " + entry.name + ": " + failure.message, failure.code);
    return {};
}

// Each folder made once, from its parent's descriptor, and each file made there, in the order
// of the tree, which for an archive of ours is the order it was packed in. Small entries are
// read here and written on every core; a large one is written here, its inflating shared out
// by its reader where the archive allows. A name the disk cannot hold is left out (`left`).
TZipResult TZipFile::UnpackTree(TUnpackPlan& tree, const plat::os::TFolderHandle& root, TUnheldTally& left) {
    TZipResult result;
    {
        TFolderCursor cursor(root.fd(), tree);
        // With test faults in force the writes come one after another, in the order they see.
        TWriteQueue writes(plat::os::file_faults() ? 1 : plat::os::worker_count());
        for (const uint32_t id : tree.PreOrder()) {
            if (left.WithFolder(id))
                continue;
            const TUnpackNode& node = tree.Nodes()[id];
            const int parent = cursor.Open(node.parent);
            if (node.folder) {
                result = make_unpacked_folder(parent, id, tree, entrieS, left);
            } else {
                std::string shown = root.shown(tree.PathOf(id));
                const auto index = static_cast<uint64_t>(node.entry);
                std::vector<unsigned char> packed;
                const bool whole = parent >= 0 && read_packed(handlE->archive, index, entrieS[index], packed);
                // A small file is made by the thread that writes it, from a descriptor of its
                // folder of its own: the cursor moves on and lets go of the folders it leaves.
                // One a folding disk may take for another is made here, in the tree's order.
                if (whole && !left.InOrder(id))
                    if (TOwnedFd folder(::fcntl(parent, F_DUPFD_CLOEXEC, 0)); folder.Get() >= 0) {
                        writes.Post({&entrieS[index],
                                     std::move(packed),
                                     {},
                                     std::move(folder),
                                     node.name,
                                     std::move(shown),
                                     id});
                        if (writes.Failed())
                            break;
                        continue;
                    }
                plat::os::TFile out;
                result = open_unpacked_file(parent, id, tree, shown, entrieS[index], left, out);
                if (result && out.is_open())
                    result = WriteUnpacked(index, out, whole, std::move(packed), writes);
            }
            if (!result || writes.Failed())
                break;
        }
        if (TZipResult written = writes.Finish(); result)
            result = std::move(written);
        for (const auto& [node, err] : writes.Refused())
            left.Note(node, err);
    }
    return result;
}

// The file made for the entry gets its content: a small one's on a thread of the queue.
TZipResult TZipFile::WriteUnpacked(uint64_t index, plat::os::TFile& out, bool whole, std::vector<unsigned char> packed,
                                   TWriteQueue& writes) {
    if (whole) {
        writes.Post({&entrieS[index], std::move(packed), std::move(out), {}, {}, {}});
        return {};
    }
    TZipResult result = Unpack(index, {}, &out, false);
    if (plat::os::TOsResult r = out.close(); !r && result)
        result = TZipResult::Fail("cannot extract the entry " + entrieS[index].name + ": " + r.message, r.code);
    return result;
}

TZipResult TZipFile::ExtractAll(const std::string& dest, const TDiscardEntry& discard, TExisting existing) {
    // The destination is the caller's choice and may be reached through a link (a documents
    // folder often is); only what the archive names is confined.
    plat::os::TFolderHandle folder;
    if (plat::os::TOsResult r = folder.open(dest); !r)
        return TZipResult::Fail("not a folder: " + dest);
    return ExtractAll(folder, discard, existing);
}

TZipResult TZipFile::PreviewMerge(const plat::os::TFolderHandle& dest, std::vector<TNamesake>& namesakes) {
    if (!handlE || modE != TMode::Read)
        return TZipResult::Fail("no archive is open for reading");
    TUnpackPlan tree(TPrivateFolder::PathLength(dest.path()) + 1, name_max_at(dest));
    if (TZipResult r = plan_entries(entrieS, archivE, tree); !r)
        return r;
    return preview_merge(tree, entrieS, dest, namesakes);
}

TZipResult TZipFile::ExtractAll(const plat::os::TFolderHandle& dest, const TDiscardEntry& discard, TExisting existing) {
    if (!handlE || modE != TMode::Read)
        return TZipResult::Fail("no archive is open for reading");
    struct stat st {};
    if (::fstat(dest.fd(), &st) != 0 || !S_ISDIR(st.st_mode))
        return TZipResult::Fail("not a folder: " + dest.path());
    // Every path is written below the private folder first, and must fit there.
    TUnpackPlan tree(TPrivateFolder::PathLength(dest.path()) + 1, name_max_at(dest));
    if (TZipResult r = plan_entries(entrieS, archivE, tree); !r)
        return r;
    if (TZipResult r = CheckApart(); !r)
        return r;
    if (TZipResult r = room_for(dest, plat::os::folder_part(dest.path()), entrieS, archivE); !r)
        return r;
    TPrivateFolder work(discard);
    bool modes_kept = true;
    if (TZipResult r = work.Make(dest, &modes_kept); !r)
        return r;
    if (TZipResult r = journal_kept(); !r)
        return r;
    plat::os::swap_point(plat::os::TSwapPoint::BeforeFirstEntry, work.Path());
    TUnheldTally left(tree);
    if (TZipResult r = UnpackTree(tree, work.Held(), left); !r)
        return r;
    if (TZipResult r = give_file_modes(work.Held(), tree, entrieS); !r)
        return r;
    give_folder_times(work.Held(), tree, entrieS);
    if (TZipResult r = sync_unpacked(work.Held(), tree, dest.path()); !r)
        return r;
    const std::vector<TFolderMode> modes = folder_modes(work.Held(), tree, entrieS);
    plat::os::swap_point(plat::os::TSwapPoint::BeforeMove, dest.path());
    if (TZipResult r = move_unpacked(work.Held(), dest, existing); !r) {
        if (r.left_for_next_start)
            work.Keep();
        return r;
    }
    work.Remove();
    TZipResult r = give_folder_modes(dest, tree, modes);
    give_folder_time(dest, stored_folder_time(handlE->archive));
    r.open_to_all = !modes_kept;
    r.unheld = left.Names();
    return r;
}

TZipResult TZipFile::ExtractSoleFile(const std::string& target, const TDiscardEntry& discard, bool work_name) {
    plat::os::TFolderHandle folder;
    if (plat::os::TOsResult r = folder.open(plat::os::folder_part(target)); !r)
        return TZipResult::Fail("cannot extract to " + target + ": " + r.message);
    return ExtractSoleFile(folder, plat::os::name_part(target), discard, work_name);
}

TZipResult TZipFile::ExtractSoleFile(const plat::os::TFolderHandle& folder, const std::string& name,
                                     const TDiscardEntry& discard, bool work_name) {
    if (!handlE || modE != TMode::Read)
        return TZipResult::Fail("no archive is open for reading");
    if (entrieS.size() != 1 || entrieS[0].is_folder || !refusal(entrieS[0]).empty())
        return TZipResult::Fail("the ZIP file " + archivE + " does not hold exactly one file");
    const std::string target = folder.shown(name);
    plat::os::TEntryId there;
    if (folder.entry(name, there))
        return TZipResult::Fail("cannot extract to " + target + ": it already exists");
    if (TZipResult r = room_for(folder, folder.path(), entrieS, archivE); !r)
        return r;
    TPrivateFolder work(discard);
    bool modes_kept = true;
    if (TZipResult r = work.Make(folder, &modes_kept); !r)
        return r;
    if (TZipResult r = journal_kept(); !r)
        return r;
    // Written under a name in the private folder, which the journal knows before a byte goes
    // in: whatever a kill leaves of it, the next start finds and overwrites. It gets its own
    // name only once it is complete and on the disk.
    const std::string written = work.Held().shown("file");
    plat::os::TFile out;
    if (plat::os::TOsResult r = work.Held().create_new("file", out, UNPACKED_FILE_MODE); !r)
        return TZipResult::Fail("cannot create the file of the entry " + entrieS[0].name + ": " + r.message, r.code);
    TZipResult unpacked = Unpack(0, written, &out, true);
    // The file ends with the owner's bits its entry stored, as a folder's files do, given
    // through the descriptor it was written by.
    if (unpacked && ::fchmod(out.fd(), restored_mode(entrieS[0])) != 0)
        unpacked = TZipResult::Fail("cannot extract the entry " + entrieS[0].name +
                                    ": cannot set its permissions: " + std::strerror(errno));
    const plat::os::TEntryId made = plat::os::entry_of(out);
    if (plat::os::TOsResult r = out.close(); !r && unpacked)
        unpacked = TZipResult::Fail("cannot extract the entry " + entrieS[0].name + ": " + r.message, r.code);
    if (!unpacked)
        return unpacked;
    // Under a work name the next start erases the file until the caller moves it on; under its
    // own name nothing in the journal may name it any more, or a kill right after the rename
    // would have the next start erase the result.
    if (work_name)
        plat::os::work_path_named(target, made.device, made.inode);
    else
        plat::os::work_path_gone(target);
    if (plat::os::TOsResult r =
            plat::os::rename_between_no_replace(work.Held().fd(), "file", folder.fd(), name, written, target);
        !r)
        return not_placed(r, plat::os::last_errno(), folder, target);
    if (plat::os::TOsResult r = folder.sync(); !r) {
        // Under a work name it goes back to be erased with the rest. Under its own name it is
        // the user's file, whole: it stays, and the caller says it may not last a power cut.
        if (work_name) {
            (void)plat::os::rename_between_no_replace(folder.fd(), name, work.Held().fd(), "file", target, written);
            return TZipResult::Fail("cannot move the unpacked " + target + " into place: " + r.message);
        }
        // The flush's failure names the folder and what the disk answered.
        TZipResult in_place = TZipResult::Fail(r.message, r.code);
        in_place.placed = true;
        in_place.open_to_all = !modes_kept;
        return in_place;
    }
    work.Remove();
    TZipResult done;
    done.open_to_all = !modes_kept;
    return done;
}

} // namespace plat::zip
