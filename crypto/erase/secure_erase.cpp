// Overwriting, renaming and deleting files that must not stay readable.
#include "crypto/erase/secure_erase.h"

#include <set>
#include <utility>

#include "crypto/charset/character_sets.h"
#include "crypto/names/random_text.h"
#include "crypto/workfile/work_journal.h"
#include "foundation/diag/failure.h"
#include "foundation/diag/messages.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/program_globals.h"
#include "platform/os/entry_identity.h"
#include "platform/os/file.h"
#include "platform/os/file_system_sync.h"
#include "platform/os/folder_at.h"
#include "platform/os/folder_handle.h"
#include "platform/os/folder_walk.h"
#include "platform/os/path_parts.h"
#include "platform/os/random_bytes.h"
#include "platform/os/utf.h"

namespace {

unsigned char buffeR1[ERASE_BLOCK];

using plat::os::TEntryKind;
using plat::os::TFolderEntry;
using plat::os::TWalkAnswer;
using plat::os::TWalkFailure;

// Files whose names were removed but whose contents were left for a name outside the erase.
// A later name of the same file inside it still overwrites them, and takes them off the list.
using TKeptFiles = std::set<std::pair<uint64_t, uint64_t>>;

// The path by its own bytes: a name that is no UTF-8 is shown as it is, not as another. The
// system's reason goes below it, so the user reads what actually stood in the way. A file
// that is read-only, in use or not the user's is an ordinary condition: a plain box tells it.
void report(const char16_t* what, const std::string& path, const std::string& reason) {
    TString msg(what);
    append_shown(msg, path);
    append_reason(msg, reason);
    (void)msg_box(msg.Str_ptr(), u"Problem:", mb::OK | mb::ICONSTOP);
}

// What the erase never goes into: a link is not followed, and a FIFO or a device has no
// content of its own to overwrite.
constexpr const char* NOT_ERASED_KIND = "it is not a regular file or a folder";

// A folder is shown with its '/'.
std::string shown_as_folder(const std::string& path) { return !path.empty() && path.back() == '/' ? path : path + '/'; }

// The folder that holds path, opened (the user's own path to it may go through links), and
// the entry's name in it; a failure for a path that names no entry ("/", "..").
plat::os::TOsResult open_parent(const std::string& native, plat::os::TFolderHandle& folder, std::string& name) {
    name = plat::os::name_part(native);
    if (name.empty() || name == "." || name == "..")
        return plat::os::TOsResult::failure(plat::os::ERROR_INVALID_NAME, "it names no file or folder");
    return folder.open(plat::os::folder_part(native));
}

// The entry at path, not followed, in its folder held open.
plat::os::TOsResult entry_of_path(const std::string& path, plat::os::TFolderHandle& folder, TFolderEntry& entry) {
    std::string name;
    if (plat::os::TOsResult r = open_parent(path, folder, name); !r)
        return r;
    return plat::os::entry_at(folder.fd(), name, path, entry);
}

// The batch this thread's erases hold their files for, if any.
thread_local TEraseFlushBatch* batcH = nullptr;

// One pass over the whole file, block by block, each block replaced by as many random
// bytes; the pass is flushed to the disk before the next one starts (the last one, in a
// batch, by the batch's flush).
bool overwrite_pass(plat::os::TFile& file, int64_t size, bool flush = true) {
    if (!file.seek(0))
        return false;
    for (int64_t at = 0; at < size;) {
        const size_t n = static_cast<size_t>(size - at < ERASE_BLOCK ? size - at : ERASE_BLOCK);
        if (!plat::os::kernel_random_bytes(buffeR1, n))
            return false;
        if (!file.seek(at) || file.write(buffeR1, n) != n)
            return false;
        at += static_cast<int64_t>(n);
    }
    return !flush || bool(file.sync());
}

// The random name that takes the place of `name`: as many characters as it has, less four,
// each '.' among them made '_', then ".ZVX"; so neither the name nor its extension is left in
// the folder, and a name of four characters or fewer becomes ".ZVX" alone.
bool random_erase_name(const std::string& name, std::string& fresh) {
    // Characters as the system counts them; a byte that is no UTF-8 counts as one.
    const int name_len = static_cast<int>(plat::os::from_utf8(name).size());
    const int random_len = name_len > 4 ? name_len - 4 : 0;
    TString drawn;
    if (!random_text(drawn, random_len, random_len, true, url_charS, URL_SIZE))
        return false;
    drawn.ReplaceAll(u".", u"_");
    drawn << u".ZVX";
    fresh = native_path(drawn);
    return true;
}

// Renames the entry to a random name in its folder; the new name and its whole path are
// handed back, or the last try's reason.
plat::os::TOsResult random_rename(int folder_fd, const std::string& name, const std::string& path,
                                  const plat::os::TEntryId& id, std::string& renamed_name, std::string& renamed) {
    plat::os::TOsResult last;
    for (int attempt = 0; attempt < ERASE_RENAME_TRIES; ++attempt) {
        if (!random_erase_name(name, renamed_name))
            return plat::os::TOsResult::failure(plat::os::ERROR_INVALID_DATA, "no random name could be drawn");
        renamed = plat::os::beside(path, renamed_name);
        // Journaled before the name exists: a kill or a refused removal leaves a name the
        // next start knows, and the file it must be. A name the journal gives another file
        // still is not drawn again.
        if (!note_fresh_work_entry(renamed, id.device, id.inode)) {
            last = plat::os::TOsResult::failure(plat::os::ERROR_ALREADY_EXISTS, "the name is taken: " + renamed);
            continue;
        }
        last = plat::os::rename_at_no_replace(folder_fd, name, renamed_name, path, renamed);
        if (last)
            return last;
        drop_work_path(renamed);
    }
    return last;
}

// Overwrites the open file every pass; false when a pass failed.
bool overwrite_all(plat::os::TFile& file) {
    file.set_buffer_size(0);
    const int64_t size = file.size();
    // The settings have not been read while ERASE_passes is 0; one pass is still made so
    // that nothing is deleted unoverwritten.
    const int passes = ERASE_passes > 0 ? ERASE_passes : 1;
    for (int pass = 0; pass < passes; ++pass)
        if (!overwrite_pass(file, size, pass + 1 < passes || batcH == nullptr))
            return false;
    return true;
}

// The name goes under a random name, then that goes; the failure, reported, if any.
plat::os::TOsResult remove_name(const TFolderEntry& entry, std::string* left_over) {
    const int folder_fd = entry.folder_fd;
    const std::string& path = entry.shown;
    std::string renamed_name, renamed;
    if (plat::os::TOsResult r = random_rename(folder_fd, entry.name, path, entry.id, renamed_name, renamed); !r) {
        report(u"Cannot rename file: ", path, r.message);
        return r;
    }
    if (plat::os::TOsResult r = plat::os::remove_file_at(folder_fd, renamed_name, renamed); !r) {
        report(u"Cannot delete file: ", path, r.message);
        if (left_over)
            *left_over = renamed;
        return r;
    }
    drop_work_path(renamed);
    return plat::os::TOsResult::success();
}

// The failure, if any. A failed overwrite has no report of its own: the caller words it
// ("Cannot erase the original file").
plat::os::TOsResult erase_regular(const TFolderEntry& entry, std::string* left_over, TKeptFiles& kept) {
    plat::os::TFile file;
    uint64_t names = 0;
    // Asked of the very descriptor that would be overwritten: a file of another name is
    // someone's data under that name, and only this name of it goes.
    if (plat::os::TOsResult r = plat::os::open_same_file(entry, file, names); !r) {
        report(u"Cannot open file: ", entry.shown, r.message);
        return r;
    }
    const bool other_names = names > 1;
    if (!other_names && !overwrite_all(file)) {
        const unsigned code = plat::os::last_error();
        (void)file.close();
        return plat::os::TOsResult::failure(code != 0 ? code : plat::os::ERROR_INVALID_DATA,
                                            "cannot overwrite " + entry.shown);
    }
    if (plat::os::TOsResult r = file.close(); !r)
        return r;
    // A file the batch cannot hold (every short name it could take there is held already)
    // goes at once, as without a batch: its overwrite is on the disk by then.
    if (other_names || !batcH || !batcH->hold(entry))
        if (plat::os::TOsResult r = remove_name(entry, left_over); !r)
            return r;
    const auto id = std::make_pair(entry.id.device, entry.id.inode);
    if (other_names)
        kept.insert(id);
    else
        kept.erase(id);
    return plat::os::TOsResult::success();
}

// The erase of what a folder holds: each file overwritten, renamed and removed by the erase
// itself; links, FIFOs and devices left where they are (so their folder stays, and the erase
// says so). The first failure ends it, reported.
class TEraseWalk : public plat::os::TWalkVisitor {
public:
    explicit TEraseWalk(TKeptFiles& kept) : kepT(kept) {}

    TWalkAnswer entry(const TFolderEntry& entry, plat::os::TOsResult& why) override {
        if (entry.kind != TEntryKind::File)
            return TWalkAnswer::Keep;
        why = erase_regular(entry, nullptr, kepT);
        return why ? TWalkAnswer::Removed : TWalkAnswer::Failed;
    }

    bool failed(const TFolderEntry& entry, TWalkFailure what, const plat::os::TOsResult& why) override {
        const std::string shown = entry.kind == TEntryKind::Folder ? shown_as_folder(entry.shown) : entry.shown;
        if (what == TWalkFailure::RemoveFolder)
            report(u"Cannot delete folder: ", shown, why.message);
        else if (what != TWalkFailure::Visitor) // the erase of a file reports its own failure
            report(u"Cannot open file: ", shown, why.message);
        return false;
    }

private:
    TKeptFiles& kepT;
};

// What an erase that stopped part-way left: everything goes, without overwriting, whatever
// fails on the way.
class TDiscardWalk : public plat::os::TWalkVisitor {
public:
    TWalkAnswer entry(const TFolderEntry&, plat::os::TOsResult&) override { return TWalkAnswer::Remove; }
    bool failed(const TFolderEntry&, TWalkFailure, const plat::os::TOsResult&) override { return true; }
};

// The entry erased with everything below it: a folder entry by entry, depth first, then the
// folder itself.
bool erase_entry(const TFolderEntry& entry, std::string* left_over, TKeptFiles& kept) {
    if (entry.kind == TEntryKind::File)
        return bool(erase_regular(entry, left_over, kept));
    if (entry.kind != TEntryKind::Folder) {
        report(u"Cannot open file: ", entry.shown, NOT_ERASED_KIND);
        return false;
    }
    TEraseWalk erase(kept);
    return bool(plat::os::walk_entry(entry, erase));
}

// The entry at path, not followed, erased with everything below it; `path` gets a '/' when it
// is a folder.
TEraseResult erase_at(std::string& path, std::string* left_over) {
    plat::os::TFolderHandle folder;
    TFolderEntry entry;
    // The entry itself, never what a link points at: a link is refused before anything else.
    if (plat::os::TOsResult r = entry_of_path(path, folder, entry); !r) {
        report(u"Cannot open file: ", path, r.message);
        return TEraseResult::Failed;
    }
    if (entry.kind == TEntryKind::Folder)
        entry.shown = path = shown_as_folder(path);
    TKeptFiles kept;
    if (!erase_entry(entry, left_over, kept))
        return TEraseResult::Failed;
    return kept.empty() ? TEraseResult::Erased : TEraseResult::ContentsKept;
}

} // namespace

TEraseFlushBatch::TEraseFlushBatch(const plat::os::TFolderHandle& holding)
    : holding_(holding), outer_(std::exchange(batcH, this)) {}

TEraseFlushBatch::~TEraseFlushBatch() {
    (void)flush();
    batcH = outer_;
}

bool TEraseFlushBatch::hold(const TFolderEntry& entry) {
    for (int attempt = 0; attempt < ERASE_RENAME_TRIES; ++attempt) {
        std::string name;
        if (!random_erase_name(entry.name, name))
            break;
        const std::string path = holding_.shown(name);
        // Journaled before the name exists, as the file it must be; never a name the journal
        // gives a file held already (few characters make the same name likely).
        if (!note_fresh_work_entry(path, entry.id.device, entry.id.inode))
            continue;
        if (plat::os::rename_between_no_replace(entry.folder_fd, entry.name, holding_.fd(), name, entry.shown, path)) {
            held_.push_back({name, {entry.id.device, entry.id.inode}});
            return true;
        }
        drop_work_path(path);
    }
    // What is done with it then, its overwrite is on the disk first.
    (void)plat::os::sync_file_system(holding_.fd(), holding_.path(), 0, nullptr);
    return false;
}

bool TEraseFlushBatch::flush() {
    const auto held = std::exchange(held_, {});
    if (held.empty())
        return true;
    if (plat::os::TOsResult r = plat::os::sync_file_system(holding_.fd(), holding_.path(), held.size(),
                                                           [&](size_t i) { return holding_.shown(held[i].first); });
        !r) {
        report(u"Cannot erase file: ", holding_.shown(held.front().first), r.message);
        return false;
    }
    bool all = true;
    for (const auto& [name, id] : held) {
        const std::string path = holding_.shown(name);
        // Only while the name is still the file put there.
        plat::os::TEntryStamp now;
        if (plat::os::stamp_at(holding_.fd(), name, now) && now.exists && now.device == id.first &&
            now.number == id.second && plat::os::remove_file_at(holding_.fd(), name, path)) {
            drop_work_path(path);
            continue;
        }
        report(u"Cannot delete file: ", path, "it is no longer the file the erase left there");
        all = false;
    }
    return all;
}

TEraseResult erase_entry_in(const TFolderEntry& entry, std::string* left_over) {
    TKeptFiles kept;
    if (!erase_entry(entry, left_over, kept))
        return TEraseResult::Failed;
    return kept.empty() ? TEraseResult::Erased : TEraseResult::ContentsKept;
}

TEraseResult erase_path(const std::string& path, std::string* left_over) {
    std::string erased = path;
    return erase_at(erased, left_over);
}

bool erase_file(TString& path, TString* left_over) {
    std::string native = native_path(path), left;
    const TEraseResult result = erase_at(native, left_over ? &left : nullptr);
    if (!native.empty() && native.back() == '/' && (path.Length() == 0 || path.Str_ptr()[path.Length() - 1] != u'/'))
        path << u'/';
    if (left_over && !left.empty()) {
        *left_over = u"";
        append_native(*left_over, left);
    }
    return result == TEraseResult::Erased;
}

bool erase_folder(TString& path) {
    if (path.Length() == 0 || path.Str_ptr()[path.Length() - 1] != u'/')
        path << u'/';
    const std::string native = native_path(path);
    plat::os::TFolderHandle folder;
    TFolderEntry entry;
    if (plat::os::TOsResult r = entry_of_path(native, folder, entry); !r || entry.kind != TEntryKind::Folder) {
        report(u"Cannot delete folder: ", native, !r ? r.message : "it is not a folder");
        return false;
    }
    TKeptFiles kept;
    return erase_entry(entry, nullptr, kept) && kept.empty();
}

bool erase_known(const std::string& path, uint64_t device, uint64_t inode, TString* left_over) {
    plat::os::TFolderHandle folder;
    TFolderEntry entry;
    if (!entry_of_path(plat::os::without_slash(path), folder, entry))
        return false;
    // Links and devices are never what a run made, even where one took a freed inode number.
    if (entry.id != plat::os::TEntryId{device, inode} || !entry.own ||
        !(entry.kind == TEntryKind::File || entry.kind == TEntryKind::Folder))
        return false;
    std::string left;
    TKeptFiles kept;
    const bool erased = erase_entry(entry, left_over ? &left : nullptr, kept);
    if (left_over && !left.empty()) {
        *left_over = u"";
        append_native(*left_over, left);
    }
    // What the run made is gone by that name; contents another name holds are not the run's.
    return erased;
}

bool discard_left(const std::string& path, uint64_t device, uint64_t inode) {
    plat::os::TFolderHandle folder;
    std::string name;
    if (!open_parent(path, folder, name))
        return false;
    TFolderEntry entry;
    if (plat::os::TOsResult r = plat::os::entry_at(folder.fd(), name, path, entry); !r)
        return r.code == plat::os::ERROR_FILE_NOT_FOUND;
    if ((device != 0 || inode != 0) && (entry.id != plat::os::TEntryId{device, inode} ||
                                        !(entry.kind == TEntryKind::File || entry.kind == TEntryKind::Folder)))
        return false;
    TDiscardWalk discard;
    return bool(plat::os::walk_entry(entry, discard));
}
